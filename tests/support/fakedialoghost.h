#pragma once

#include "dialoghost.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <optional>
#include <vector>

// Answers file dialogs from a queue, records message boxes and web addresses, and keeps the
// order in which they came. Installed while it lives.
class FakeDialogHost final : public DialogHost
{
public:
    FakeDialogHost() { widgets::setDialogHost(this); }
    ~FakeDialogHost() override { widgets::setDialogHost(nullptr); }

    // The next file dialog returns this path with the filter entry chosen (counted from 0);
    // nothing means the user cancels.
    void answerNextFileDialog(std::optional<QString> path, int filterIndex = 0)
    {
        if (path)
            fileAnswers.push_back(FileDialogAnswer {*path, filterIndex});
        else
            fileAnswers.push_back(std::nullopt);
    }

    std::optional<FileDialogAnswer> chooseFile(const FileDialogRequest &request) override
    {
        fileRequests.push_back(request);
        events << QStringLiteral("file dialog");
        std::optional<FileDialogAnswer> answer;
        if (!fileAnswers.empty()) {
            answer.swap(fileAnswers.front());
            fileAnswers.pop_front();
        }
        return answer;
    }

    void showMessage(QWidget *, const QString &text) override
    {
        messages << text;
        events << QStringLiteral("message: ") + text;
    }

    bool openWebAddress(const QUrl &address) override
    {
        openedAddresses << address;
        events << QStringLiteral("open: ") + address.toString();
        return true;
    }

    std::deque<std::optional<FileDialogAnswer>> fileAnswers;
    std::vector<FileDialogRequest> fileRequests;
    QStringList messages;
    QList<QUrl> openedAddresses;
    QStringList events;
};
