#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// A fresh, empty $XDG_DATA_HOME for as long as it lives, so that a test's templates are its
// own; the variable is set back as it was.
class TemporaryDataHome
{
public:
    TemporaryDataHome()
        : m_former(qgetenv("XDG_DATA_HOME"))
        , m_hadFormer(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
    }
    ~TemporaryDataHome()
    {
        if (m_hadFormer)
            qputenv("XDG_DATA_HOME", m_former);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TemporaryDataHome(const TemporaryDataHome &) = delete;
    TemporaryDataHome &operator=(const TemporaryDataHome &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_former;
    bool m_hadFormer;
};
