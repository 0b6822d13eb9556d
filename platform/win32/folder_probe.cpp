// The probe's file: CreateFileA of a new name, deleted by the system when its
// handle is closed, so that no probe is left even when the program ends in
// between.
#include "platform/folder_probe.h"

#include "platform/platform.h"

folder_probe::NewFile folder_probe::make_new_file(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return NewFile::Made;
    }
    return GetLastError() == ERROR_FILE_EXISTS ? NewFile::Taken : NewFile::Failed;
}
