#include "base/error.hpp"

#include <algorithm>
#include <cerrno>

namespace vorlanth {

std::string_view error_name(Error e) {
    switch (e) {
    case Error::NoHome: return "NoHome";
    case Error::CannotRead: return "CannotRead";
    case Error::NotSupported: return "NotSupported";
    case Error::BadName: return "BadName";
    case Error::CannotImport: return "CannotImport";
    case Error::CannotWrite: return "CannotWrite";
    case Error::NoData: return "NoData";
    case Error::BrokenPack: return "BrokenPack";
    case Error::BadPack: return "BadPack";
    case Error::BadParams: return "BadParams";
    case Error::Sdl: return "Sdl";
    case Error::BadScript: return "BadScript";
    case Error::BadOptions: return "BadOptions";
    case Error::SameAsInput: return "SameAsInput";
    case Error::SameAsOutput: return "SameAsOutput";
    case Error::ParseZon: return "ParseZon";
    case Error::WrongType: return "WrongType";
    case Error::OutOfMemory: return "OutOfMemory";
    case Error::FileNotFound: return "FileNotFound";
    case Error::AccessDenied: return "AccessDenied";
    case Error::StreamTooLong: return "StreamTooLong";
    case Error::IsDir: return "IsDir";
    case Error::NotDir: return "NotDir";
    case Error::NotRegularFile: return "NotRegularFile";
    case Error::PathAlreadyExists: return "PathAlreadyExists";
    case Error::NoSpaceLeft: return "NoSpaceLeft";
    case Error::WriteFailed: return "WriteFailed";
    case Error::ReadFailed: return "ReadFailed";
    case Error::FileTooBig: return "FileTooBig";
    case Error::NameTooLong: return "NameTooLong";
    case Error::BadPathName: return "BadPathName";
    case Error::SymLinkLoop: return "SymLinkLoop";
    case Error::ProcessFdQuotaExceeded: return "ProcessFdQuotaExceeded";
    case Error::SystemFdQuotaExceeded: return "SystemFdQuotaExceeded";
    case Error::FileBusy: return "FileBusy";
    case Error::DeviceBusy: return "DeviceBusy";
    case Error::NoDevice: return "NoDevice";
    case Error::DiskQuota: return "DiskQuota";
    case Error::InputOutput: return "InputOutput";
    case Error::ReadOnlyFileSystem: return "ReadOnlyFileSystem";
    case Error::DirNotEmpty: return "DirNotEmpty";
    case Error::RenameAcrossMountPoints: return "RenameAcrossMountPoints";
    case Error::BrokenPipe: return "BrokenPipe";
    case Error::Unexpected: return "Unexpected";
    }
    return "Unexpected";
}

size_t longest_error_name_size() {
    size_t longest = 0;
    for (int e = 0; e <= static_cast<int>(Error::Unexpected); ++e)
        longest = std::max(longest, error_name(static_cast<Error>(e)).size());
    return longest;
}

Error error_from_errno(int errno_value) {
    switch (errno_value) {
    case ENOENT: return Error::FileNotFound;
    case EACCES:
    case EPERM: return Error::AccessDenied;
    case ENOMEM: return Error::OutOfMemory;
    case EISDIR: return Error::IsDir;
    case ENOTDIR: return Error::NotDir;
    case EEXIST: return Error::PathAlreadyExists;
    case ENOSPC: return Error::NoSpaceLeft;
    case EFBIG: return Error::FileTooBig;
    case ENAMETOOLONG: return Error::NameTooLong;
    case EINVAL: return Error::BadPathName;
    case ELOOP: return Error::SymLinkLoop;
    case EMFILE: return Error::ProcessFdQuotaExceeded;
    case ENFILE: return Error::SystemFdQuotaExceeded;
    case ETXTBSY: return Error::FileBusy;
    case EBUSY: return Error::DeviceBusy;
    case ENODEV:
    case ENXIO: return Error::NoDevice;
    case EDQUOT: return Error::DiskQuota;
    case EIO: return Error::InputOutput;
    case EROFS: return Error::ReadOnlyFileSystem;
    case ENOTEMPTY: return Error::DirNotEmpty;
    case EXDEV: return Error::RenameAcrossMountPoints;
    case EPIPE: return Error::BrokenPipe;
    default: return Error::Unexpected;
    }
}

}
