#pragma once

#include <QString>

// Where the save dialog starts: "<nickname>的名片.bmp" ("名片.bmp" without a nickname) in the
// folder where a card was last saved in this run, else the user's pictures folder, else home.
// Never the avatar's file, which the dialog would otherwise offer after choosing an avatar.
QString 建议的名片路径(const QString &nickname);

// The file name alone, made safe to use as one: no '/', no control characters, bounded length.
QString 建议的名片文件名(const QString &nickname);

// Remembers the folder of a card that was saved, for the next suggestion.
void 记住名片保存位置(const QString &savedPath);
