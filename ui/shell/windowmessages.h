#pragma once

#include "templateproblem.h"
#include "templatestore.h"

#include <QList>
#include <QString>

// The window's texts for the member, in Chinese: what it tells, asks and warns of. Names,
// paths and reasons from outside are passed in as they are and isolated here, so that none can
// turn a sentence around.
namespace ui {

// Saving a card.
QString cardNotSavedText(const QString &path, const QString &reason);
QString cardSavedUnconfirmedText(const QString &path, const QString &reason);
QString cardNotSavedTemplateText(const QString &templateTitle, card::TemplateProblem problem);
QString saveWouldReplaceAvatarText();
QString cardSavedToText(const QString &path, const QString &size);
QString cardSavedLeadText();

// Opening a card and dropping files.
QString cardTemplateMissingText(const QString &templateName, const QString &firstTemplate);
QString cardNotOpenedText(const QString &path, const QString &reason);
QString fileNameNotUtf8Text(const QString &fileName);
QString notAnAvatarText(const QString &reason);

// The member's templates.
QString templateUnusableText(const QString &templateTitle, card::TemplateProblem problem);
QString templateImportedText(const QString &templateName);
QString templateNotImportedText(const QString &reason);
QString askImportTemplateText(const QString &templateName);
QString templateExportUnconfirmedText(const QString &path, const card::TemplateChange &change);
QString templateNotExportedText(const card::TemplateChange &change);
QString templateExportedText(const QString &templateName, const QString &path);
QString askTemplateNameText();
QString templateNotRenamedText(const card::TemplateChange &change);
QString askDeleteTemplateText(const QString &templateName);
QString templateNotDeletedText(const card::TemplateChange &change);
QString templateNotEditableText(card::TemplateProblem problem);
QString backgroundPictureUnreadableText();
QString askDiscardChangesText();

// Leaving.
QString farewellText();

// The marks beside the fields.
QString lineCutOffText();
QString undrawnGlyphsText(const QList<char32_t> &characters);
QString avatarNotShownText(bool partly, const QString &reason);

} // namespace ui
