#pragma once

#include "middleware/provider/cphonebackend.h"
#include "substitute/csimfolderwatch.h"
#include "substitute/phones/csimphone.h"
#include "substitute/phones/csimphonescanner.h"

#include "platform/native/cnativemutex.h"

#include <filesystem>
#include <memory>
#include <vector>

/** The simulated phones of the substitute as a phone backend: every folder of the phones
 *  folder is a plugged phone (CSimPhoneScanner), its files below "fs/" (CSimFileSystem). The
 *  watcher asks every DIAGNOVA_SIM_POLL_MS milliseconds (default 250); the phones folder is
 *  read again only when it may have changed (CSimFolderWatch) or at a refresh.
 *
 *  Threads: as CPhoneBackend says. The scanner and the folder watch belong to the thread
 *  that reads the phones; m_mutex guards the phones last read, which the transfers and the
 *  media look at. */
class CSimBackend : public CPhoneBackend
{
public:
    void start(CPhoneEvents& events) override;
    void stop() override;
    std::uint32_t pollInterval() const override;
    bool readPhones(bool refresh, std::vector<CPhoneRecord>& phones) override;
    std::vector<CPhoneMedium> media() override;
    std::int32_t checkFolder(const CPhoneAddress& phone, const std::u16string& folder,
                             const std::u16string& currentFolder,
                             std::u16string& normalFolder) override;
    std::int32_t readFile(const CPhoneAddress& phone, const std::u16string& devicePath,
                          const std::u16string& currentFolder, CPhoneFile& file,
                          const Progress& progress) override;
    std::int32_t install(const CPhoneAddress& phone, const std::filesystem::path& package,
                         const std::u16string& name, const std::u16string& targetFolder,
                         const std::u16string& currentFolder, const Progress& progress) override;
    bool losePhone(const CPhoneAddress& phone) override;

private:
    /** The plugged phone at \a address, if it is still plugged on that connection. */
    bool findPhone(const CPhoneAddress& address, CSimPhone& phone);

    std::filesystem::path m_phonesFolder;
    CSimPhoneScanner m_scanner;
    std::unique_ptr<CSimFolderWatch> m_changes;
    bool m_first = true;
    Platform::CNativeMutex m_mutex;
    std::vector<CSimPhone> m_phones; // guarded by m_mutex
};
