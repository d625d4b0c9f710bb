#include "log/clogsource.h"

#include "log/clogcontent.h"

namespace {

// At most one source runs on a thread at a time, so one slot per thread is enough.
struct ThreadContent
{
    const CLogSource* source = nullptr;
    CLogContent* content = nullptr;
};

thread_local ThreadContent t_threadContent;

} // namespace

CLogSource::CLogSource(const QString& title, bool structured)
    : m_title(title)
    , m_structured(structured)
    , m_content(new CLogContent(structured, title))
{
}

CLogSource::~CLogSource()
{
    delete m_content;
}

CLogContent* CLogSource::content() const
{
    if (t_threadContent.source == this)
        return t_threadContent.content;
    return m_content;
}

void CLogSource::setLogStatus(int code)
{
    content()->setStatus(code);
}

void CLogSource::setThreadContent(CLogContent* standIn)
{
    if (standIn)
        t_threadContent = {this, standIn};
    else if (t_threadContent.source == this)
        t_threadContent = {};
}
