#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

/** Environment variables changed for the life of the object; their old values (or their
 *  absence) come back with the destructor. */
class CScopedEnvironment
{
public:
    CScopedEnvironment() = default;
    ~CScopedEnvironment();
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value);
    void unset(const char* name);

private:
    void remember(const char* name);

    struct CSaved
    {
        QByteArray name;
        bool wasSet;
        QByteArray value;
    };
    QList<CSaved> m_saved;
};
