// An environment variable set for the life of an object, for tests of what the program reads from
// the environment.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for its life (a null value unsets it), then puts the old value back
// (or unsets it again when it was not set).
class EnvValue
{
public:
    EnvValue(const char* name, const QByteArray& value) : mName(name), mOld(qgetenv(name)), mHad(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvValue()
    {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* mName;
    QByteArray mOld;
    bool mHad;
};
