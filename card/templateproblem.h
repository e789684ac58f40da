#pragma once

namespace card {

// Why a template file, its settings or a change to the member's templates was refused. The
// member reads it through templateProblemText (cardmessages.h).
enum class TemplateProblem {
    None,
    // The file.
    FileTooLarge,
    NotPng,
    DamagedPng,
    FileUnreadable,
    SourceUnreadable,
    FileGone,
    FileChanged,
    // The settings it carries.
    NoSettings,
    SettingsTwice,
    SettingsNotPlainText,
    SettingsTooLong,
    SettingsNotJson,
    UnknownSetting,
    MissingSetting,
    NotOurs,
    NewerVersion,
    BadVersion,
    BadName,
    BadNumber,
    BadColour,
    BadFont,
    BadEffect,
    BadCaptions,
    // What the settings say.
    NameEmpty,
    NameTooLong,
    NameUndrawable,
    CardSizeOutOfRange,
    AvatarOutsideCard,
    TextOutsideCard,
    FontSizeOutOfRange,
    BadFontWeight,
    BadFontName,
    LineSpacingOutOfRange,
    // The background.
    BackgroundSizeMismatch,
    BackgroundUnreadable,
    // The member's templates folder.
    NameTaken,
    CannotMakeFolder,
    CannotEncode,
    CannotSave,
    CannotDelete,
    NotOwnToExport,
    NotOwnToEdit,
    NotOwnToRename,
    NotOwnToDelete,
    // Written, but not confirmed on disk.
    Unconfirmed,
};

} // namespace card
