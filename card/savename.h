#pragma once

#include <QString>

// Where the save dialog starts: "<nickname>的名片.bmp" ("名片.bmp" without a nickname) in the
// folder where a card was last saved in this run, else the user's pictures folder, else home.
// Never the avatar's file, which the dialog would otherwise offer after choosing an avatar.
QString suggestedCardPath(const QString &nickname);

// The file name alone, made safe to use as one: no '/', no control characters, bounded length.
QString suggestedCardFileName(const QString &nickname);

// Remembers the folder of a card that was saved, for the next suggestion.
void rememberCardFolder(const QString &savedPath);
