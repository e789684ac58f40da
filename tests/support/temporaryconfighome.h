#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// A fresh, empty $XDG_CONFIG_HOME for as long as it lives, so that what a test's saves remember
// is its own and never the user's; the variable is set back as it was.
class TemporaryConfigHome
{
public:
    TemporaryConfigHome()
        : m_former(qgetenv("XDG_CONFIG_HOME"))
        , m_hadFormer(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8());
    }
    ~TemporaryConfigHome()
    {
        if (m_hadFormer)
            qputenv("XDG_CONFIG_HOME", m_former);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TemporaryConfigHome(const TemporaryConfigHome &) = delete;
    TemporaryConfigHome &operator=(const TemporaryConfigHome &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    QByteArray m_former;
    bool m_hadFormer;
};
