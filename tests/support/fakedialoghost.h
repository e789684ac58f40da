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

    // Questions are answered from a queue; an empty queue says no, or cancels.
    bool confirm(QWidget *, const QString &question) override
    {
        events << QStringLiteral("confirm: ") + question;
        const bool yes = !confirmAnswers.empty() && confirmAnswers.front();
        if (!confirmAnswers.empty())
            confirmAnswers.pop_front();
        return yes;
    }

    std::optional<QString> askText(QWidget *, const QString &label, const QString &) override
    {
        events << QStringLiteral("ask: ") + label;
        std::optional<QString> answer;
        if (!textAnswers.empty()) {
            answer.swap(textAnswers.front());
            textAnswers.pop_front();
        }
        return answer;
    }

    std::deque<std::optional<FileDialogAnswer>> fileAnswers;
    std::deque<bool> confirmAnswers;
    std::deque<std::optional<QString>> textAnswers;
    std::vector<FileDialogRequest> fileRequests;
    QStringList messages;
    QList<QUrl> openedAddresses;
    QStringList events;
};
