#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// A fresh, empty folder in one of the XDG variables for as long as it lives, so that what a test
// keeps there is its own and never the user's; the variable is set back as it was.
class TemporaryXdgHome
{
public:
    explicit TemporaryXdgHome(const char *variable)
        : m_variable(variable)
        , m_former(qgetenv(variable))
        , m_hadFormer(qEnvironmentVariableIsSet(variable))
    {
        qputenv(m_variable, m_folder.path().toUtf8());
    }
    ~TemporaryXdgHome()
    {
        if (m_hadFormer)
            qputenv(m_variable, m_former);
        else
            qunsetenv(m_variable);
    }
    TemporaryXdgHome(const TemporaryXdgHome &) = delete;
    TemporaryXdgHome &operator=(const TemporaryXdgHome &) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }

private:
    const char *m_variable;
    QTemporaryDir m_folder;
    QByteArray m_former;
    bool m_hadFormer;
};

// $XDG_DATA_HOME: a test's templates are its own.
class TemporaryDataHome : public TemporaryXdgHome
{
public:
    TemporaryDataHome()
        : TemporaryXdgHome("XDG_DATA_HOME")
    { }
};
