/*
 * Gives the rest of the program ordinary functions for the middleware's file system calls, so that
 * callers need no library handle or function pointer of their own. Initialization and termination
 * go to members of the module made for them; the other functions hand forward() their own function
 * type, the export name as text and their arguments unchanged. The signature declared for a
 * function is therefore also the type under which the export is called. Nothing is stored or
 * checked here: handles, buffers and result codes pass straight between caller and module.
 */
#include "device/middleware/cmiddlewaremodule.h"

// The FSAPI functions of the program: each one forwards to the export of the same name in the
// library currently loaded for the module, looked up anew at every call.

MwResult MW_CALL FSAPI_Initialize(std::int32_t version, void* reserved)
{
    // The module has a member for this call, so neither an export name nor a function type is
    // given.
    return fsapiModule().initialize(version, reserved);
}

MwResult MW_CALL FSAPI_Terminate(void* reserved)
{
    // Like initialization, this uses a module member and not forward(), so the module itself takes
    // part in both ends of the library's use.
    return fsapiModule().terminate(reserved);
}

MwResult MW_CALL FSAPI_GetAPIVersion()
{
    // decltype takes this function's own type, so a changed signature changes the type of the
    // looked-up export too; the name in the text must be kept in step by hand.
    return fsapiModule().forward<decltype(&FSAPI_GetAPIVersion)>("FSAPI_GetAPIVersion");
}

// The library gets the caller's own pointers, so whatever it stores through media, fileSystem and
// deviceId lands directly in the caller's variables. The handle stored through fileSystem is what
// the other calls take by value.
MwResult MW_CALL CONAOpenFS(const char16_t* serialNumber, std::uint32_t* media,
                            MwHandle* fileSystem, std::uint32_t* deviceId)
{
    return fsapiModule().forward<decltype(&CONAOpenFS)>("CONAOpenFS", serialNumber, media,
                                                        fileSystem, deviceId);
}

// The handle comes by value, so the caller's variable still holds the old value afterwards and
// must not be used again.
MwResult MW_CALL CONACloseFS(MwHandle fileSystem)
{
    return fsapiModule().forward<decltype(&CONACloseFS)>("CONACloseFS", fileSystem);
}

// The raw function pointer goes to the library with no wrapper around it, so the callback must
// have exactly the type and calling convention of MwFSNotifyCallback.
MwResult MW_CALL CONARegisterFSNotifyCallback(MwHandle fileSystem, std::uint32_t state,
                                              MwFSNotifyCallback callback)
{
    return fsapiModule().forward<decltype(&CONARegisterFSNotifyCallback)>(
        "CONARegisterFSNotifyCallback", fileSystem, state, callback);
}

// The object form of the notification. No reference is taken here, so keeping the object alive
// while it is registered is up to the caller.
MwResult MW_CALL CONARegisterFSNotifyIF(MwHandle fileSystem, std::uint32_t state,
                                        IFSAPINotify* notify)
{
    return fsapiModule().forward<decltype(&CONARegisterFSNotifyIF)>("CONARegisterFSNotifyIF",
                                                                    fileSystem, state, notify);
}

// Returns just a result code; the figures themselves are fetched with CONAGetMemoryValues.
MwResult MW_CALL CONARefreshDeviceMemoryValues(MwHandle fileSystem)
{
    return fsapiModule().forward<decltype(&CONARefreshDeviceMemoryValues)>(
        "CONARefreshDeviceMemoryValues", fileSystem);
}

// The caller passes the address of a pointer, and the string it is set to comes from the library;
// no copy is made here.
MwResult MW_CALL CONAGetMemoryTypes(MwHandle fileSystem, char16_t** memoryTypes)
{
    return fsapiModule().forward<decltype(&CONAGetMemoryTypes)>("CONAGetMemoryTypes", fileSystem,
                                                                memoryTypes);
}

// The three sizes share one type, so the order free, total, used must be kept: two swapped
// arguments would still build and mix up the figures.
MwResult MW_CALL CONAGetMemoryValues(MwHandle fileSystem, const char16_t* memoryType,
                                     std::uint64_t* freeBytes, std::uint64_t* totalBytes,
                                     std::uint64_t* usedBytes)
{
    return fsapiModule().forward<decltype(&CONAGetMemoryValues)>(
        "CONAGetMemoryValues", fileSystem, memoryType, freeBytes, totalBytes, usedBytes);
}

// The folder is not remembered here; CONAGetCurrentFolder asks the library again.
MwResult MW_CALL CONASetCurrentFolder(MwHandle fileSystem, const char16_t* folder)
{
    return fsapiModule().forward<decltype(&CONASetCurrentFolder)>("CONASetCurrentFolder",
                                                                  fileSystem, folder);
}

MwResult MW_CALL CONAGetCurrentFolder(MwHandle fileSystem, char16_t** folder)
{
    return fsapiModule().forward<decltype(&CONAGetCurrentFolder)>("CONAGetCurrentFolder",
                                                                  fileSystem, folder);
}

// The handle stored through find belongs to the search and is what CONAFindNextFolder,
// CONAFindNextFile and CONAFindEnd expect.
MwResult MW_CALL CONAFindBegin(MwHandle fileSystem, std::uint32_t options, MwHandle* find,
                               const char16_t* folder)
{
    return fsapiModule().forward<decltype(&CONAFindBegin)>("CONAFindBegin", fileSystem, options,
                                                           find, folder);
}

// Takes the handle from CONAFindBegin, not the file system handle; both are declared as MwHandle,
// so the signature does not tell them apart.
MwResult MW_CALL CONAFindNextFolder(MwHandle find, MwFolderInfo* folder)
{
    return fsapiModule().forward<decltype(&CONAFindNextFolder)>("CONAFindNextFolder", find, folder);
}

MwResult MW_CALL CONAFindNextFile(MwHandle find, MwFileInfo* file)
{
    return fsapiModule().forward<decltype(&CONAFindNextFile)>("CONAFindNextFile", find, file);
}

// Ends the search begun by CONAFindBegin; the file system handle is closed separately with
// CONACloseFS.
MwResult MW_CALL CONAFindEnd(MwHandle find)
{
    return fsapiModule().forward<decltype(&CONAFindEnd)>("CONAFindEnd", find);
}

MwResult MW_CALL CONACreateFolder(MwHandle fileSystem, const char16_t* name,
                                  const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONACreateFolder)>("CONACreateFolder", fileSystem, name,
                                                              targetFolder);
}

// The options stand between the two strings here, whereas CONADeleteFile has none.
MwResult MW_CALL CONADeleteFolder(MwHandle fileSystem, const char16_t* name, std::uint32_t options,
                                  const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONADeleteFolder)>("CONADeleteFolder", fileSystem, name,
                                                              options, targetFolder);
}

// Three strings of the same type follow each other: renaming A to B inside F passes A, B, F in
// this order.
MwResult MW_CALL CONARenameFolder(MwHandle fileSystem, const char16_t* name,
                                  const char16_t* newName, const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONARenameFolder)>("CONARenameFolder", fileSystem, name,
                                                              newName, targetFolder);
}

// Two structures are filled by one call, and each has a release function of its own:
// CONAFreeFolderInfoStructure and CONAFreeFolderContentStructure.
MwResult MW_CALL CONAGetFolderInfo(MwHandle fileSystem, std::uint32_t options, const char16_t* name,
                                   const char16_t* targetFolder, MwFolderInfo* folder,
                                   MwFolderContent* content)
{
    return fsapiModule().forward<decltype(&CONAGetFolderInfo)>(
        "CONAGetFolderInfo", fileSystem, options, name, targetFolder, folder, content);
}

// Unlike CONAGetFolderInfo there is no separate name parameter; file is the one argument that
// describes the file.
MwResult MW_CALL CONAGetFileInfo(MwHandle fileSystem, std::uint32_t options, MwFileInfo* file,
                                 const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONAGetFileInfo)>("CONAGetFileInfo", fileSystem, options,
                                                             file, targetFolder);
}

MwResult MW_CALL CONADeleteFile(MwHandle fileSystem, const char16_t* name,
                                const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONADeleteFile)>("CONADeleteFile", fileSystem, name,
                                                            targetFolder);
}

// The source folder comes before the target folder; both have the same type, so a swap would
// reverse the direction unnoticed.
MwResult MW_CALL CONAMoveFile(MwHandle fileSystem, std::uint32_t options, const char16_t* name,
                              const char16_t* sourceFolder, const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONAMoveFile)>("CONAMoveFile", fileSystem, options, name,
                                                          sourceFolder, targetFolder);
}

// Has the same parameter list as CONAMoveFile, so the export name is all that separates a copy
// from a move in these two bodies.
MwResult MW_CALL CONACopyFile(MwHandle fileSystem, std::uint32_t options, const char16_t* name,
                              const char16_t* sourceFolder, const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONACopyFile)>("CONACopyFile", fileSystem, options, name,
                                                          sourceFolder, targetFolder);
}

MwResult MW_CALL CONARenameFile(MwHandle fileSystem, const char16_t* name, const char16_t* newName,
                                const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONARenameFile)>("CONARenameFile", fileSystem, name,
                                                            newName, targetFolder);
}

// data is the address of a pointer because the library supplies the buffer; the caller gives it
// back with CONAFreeFileDataMemory.
MwResult MW_CALL CONAReadFile(MwHandle fileSystem, MwFileInfo* file, std::uint8_t** data,
                              std::uint32_t options, const char16_t* sourceFolder)
{
    return fsapiModule().forward<decltype(&CONAReadFile)>("CONAReadFile", fileSystem, file, data,
                                                          options, sourceFolder);
}

// No length goes with data, so file is the only argument that can tell the library how many bytes
// to take.
MwResult MW_CALL CONAWriteFile(MwHandle fileSystem, const MwFileInfo* file,
                               const std::uint8_t* data, const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONAWriteFile)>("CONAWriteFile", fileSystem, file, data,
                                                           targetFolder);
}

// Names no operation: the handle alone tells the library whose work to cancel.
MwResult MW_CALL CONACancel(MwHandle fileSystem)
{
    return fsapiModule().forward<decltype(&CONACancel)>("CONACancel", fileSystem);
}

// Memory handed out by the library has to go back to it, not to the program's own delete. As the
// export is looked up at the time of the call, the library that filled the structure must still be
// the loaded one.
MwResult MW_CALL CONAFreeFileInfoStructure(MwFileInfo* file)
{
    return fsapiModule().forward<decltype(&CONAFreeFileInfoStructure)>("CONAFreeFileInfoStructure",
                                                                       file);
}

MwResult MW_CALL CONAFreeFolderInfoStructure(MwFolderInfo* folder)
{
    return fsapiModule().forward<decltype(&CONAFreeFolderInfoStructure)>(
        "CONAFreeFolderInfoStructure", folder);
}

MwResult MW_CALL CONAFreeFolderContentStructure(MwFolderContent* content)
{
    return fsapiModule().forward<decltype(&CONAFreeFolderContentStructure)>(
        "CONAFreeFolderContentStructure", content);
}

MwResult MW_CALL CONAAllocFileDataMemory(MwFileData* block)
{
    return fsapiModule().forward<decltype(&CONAAllocFileDataMemory)>("CONAAllocFileDataMemory",
                                                                     block);
}

// Takes the byte pointer itself, not the MwFileData block that CONAAllocFileDataMemory works on.
MwResult MW_CALL CONAFreeFileDataMemory(std::uint8_t* data)
{
    return fsapiModule().forward<decltype(&CONAFreeFileDataMemory)>("CONAFreeFileDataMemory", data);
}

// fileCount must match the number of entries in fileNames; it is passed on unchecked.
MwResult MW_CALL CONAInstallApplication(MwHandle fileSystem, std::uint32_t fileCount,
                                        const char16_t** fileNames, std::uint32_t options,
                                        const char16_t* sourceFolder, const char16_t* targetFolder)
{
    return fsapiModule().forward<decltype(&CONAInstallApplication)>(
        "CONAInstallApplication", fileSystem, fileCount, fileNames, options, sourceFolder,
        targetFolder);
}

MwResult MW_CALL CONAConvertFile(MwHandle fileSystem, std::uint32_t conversion,
                                 const char16_t* name, const char16_t* folder)
{
    return fsapiModule().forward<decltype(&CONAConvertFile)>("CONAConvertFile", fileSystem,
                                                             conversion, name, folder);
}

MwResult MW_CALL CONAGetConvertFileTypes(MwHandle fileSystem, std::uint32_t* count,
                                         MwConvertType** types)
{
    return fsapiModule().forward<decltype(&CONAGetConvertFileTypes)>("CONAGetConvertFileTypes",
                                                                     fileSystem, count, types);
}

// An array does not carry its length, so count must be the value that CONAGetConvertFileTypes
// delivered together with types.
MwResult MW_CALL CONAFreeConvertFileTypes(std::uint32_t count, MwConvertType* types)
{
    return fsapiModule().forward<decltype(&CONAFreeConvertFileTypes)>("CONAFreeConvertFileTypes",
                                                                      count, types);
}
