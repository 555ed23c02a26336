#pragma once
// The program's named errors. They travel as values (std::expected<T, Error>) up to the
// shell, which prints "vorlanth: <name>" for any that reaches the top.
#include <cstddef>
#include <expected>
#include <string_view>

namespace vorlanth {

enum class Error : unsigned char {
    // The program's own.
    NoHome,
    CannotRead,
    NotSupported,
    BadName,
    CannotImport,  // an image whose data fails one of the importer's tests
    CannotWrite,
    NoData,
    BrokenPack,    // the importer's: the pack it made from an image does not load, so none was written
    BadPack,       // the loader's: a pack it refuses, with the problem text in the caller's slot
    BadParams,
    Sdl,
    BadScript,
    BadOptions,  // a command line the program cannot take: main prints the usage
    SameAsInput,  // an output that names a file the same run reads
    SameAsOutput,  // an output that names a file another output of the run writes
    // Between the ZON reader and its callers.
    ParseZon,
    WrongType,
    // The system's.
    OutOfMemory,
    FileNotFound,
    AccessDenied,
    StreamTooLong,
    IsDir,
    NotDir,
    NotRegularFile,
    PathAlreadyExists,
    NoSpaceLeft,
    WriteFailed,
    ReadFailed,
    FileTooBig,
    NameTooLong,
    BadPathName,
    SymLinkLoop,
    ProcessFdQuotaExceeded,
    SystemFdQuotaExceeded,
    FileBusy,
    DeviceBusy,
    NoDevice,
    DiskQuota,
    InputOutput,
    ReadOnlyFileSystem,
    DirNotEmpty,
    RenameAcrossMountPoints,
    BrokenPipe,
    Unexpected,
};

// The error's name as it is printed, e.g. "FileNotFound".
std::string_view error_name(Error e);
// The size of the longest name: the room a line leaves for the name of any error.
size_t longest_error_name_size();

// The error a failed system call's errno stands for.
Error error_from_errno(int errno_value);

template <class T>
using Result = std::expected<T, Error>;

using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(Error e) { return std::unexpected<Error>(e); }

}
