/*
 * Notes a variable's old state before each change and undoes the changes in reverse order on
 * destruction.
 */
#include "tests/support/cscopedenvironment.h"

#include <QtGlobal>

CScopedEnvironment::~CScopedEnvironment()
{
    // Newest first, so a variable changed twice gets its very first value back.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

void CScopedEnvironment::set(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void CScopedEnvironment::unset(const char* name)
{
    remember(name);
    qunsetenv(name);
}

void CScopedEnvironment::remember(const char* name)
{
    // qgetenv() returns an empty array both for an unset and for an empty variable; the flag tells
    // them apart.
    m_saved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
}
