#include "clogsource.h"

#include "clogcontent.h"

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

void CLogSource::setLogStatus(int code)
{
    m_content->setStatus(code);
}
