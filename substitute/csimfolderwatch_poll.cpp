// Where there is no inotify the phones folder is read at every poll.

#include "substitute/csimfolderwatch.h"

struct CSimFolderWatch::Impl
{
};

CSimFolderWatch::CSimFolderWatch()
    : m_impl(std::make_unique<Impl>())
{
}

CSimFolderWatch::~CSimFolderWatch() = default;

void CSimFolderWatch::watch(const std::filesystem::path&, const std::vector<std::filesystem::path>&)
{
}

bool CSimFolderWatch::takeChanges()
{
    return true;
}
