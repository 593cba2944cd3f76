#include "Unzip.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace nfo {

namespace {

// minizip's file functions over a buffer in memory.
struct Memory {
    std::string_view bytes;
    std::size_t at = 0;
};

voidpf Open(voidpf opaque, const char *, int)
{
    return opaque;
}

uLong Read(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *m = static_cast<Memory *>(stream);
    const std::size_t n = std::min<std::size_t>(size, m->bytes.size() - m->at);
    std::memcpy(buf, m->bytes.data() + m->at, n);
    m->at += n;
    return uLong(n);
}

uLong Write(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

long Tell(voidpf, voidpf stream)
{
    return long(static_cast<Memory *>(stream)->at);
}

long Seek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto *m = static_cast<Memory *>(stream);
    const std::size_t base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
                             : origin == ZLIB_FILEFUNC_SEEK_CUR ? m->at
                                                                : m->bytes.size();
    if (offset > m->bytes.size() - std::min(base, m->bytes.size()))
        return -1;
    m->at = base + offset;
    return 0;
}

int Close(voidpf, voidpf)
{
    return 0;
}

int Error(voidpf, voidpf)
{
    return 0;
}

} // namespace

bool IsZip(std::string_view bytes)
{
    return bytes.starts_with(std::string_view("PK\x03\x04", 4));
}

std::optional<std::string> FirstFileOfZip(std::string_view zip, std::size_t limit, std::string &why)
{
    Memory memory{zip};
    zlib_filefunc_def functions{Open, Read, Write, Tell, Seek, Close, Error, &memory};
    unzFile file = unzOpen2(nullptr, &functions);
    if (!file) {
        why = "the zip archive does not open";
        return std::nullopt;
    }
    std::optional<std::string> out;
    if (unzGoToFirstFile(file) != UNZ_OK || unzOpenCurrentFile(file) != UNZ_OK) {
        why = "the zip archive holds no file that opens";
    } else {
        std::string data;
        char chunk[1 << 16];
        int got = 0;
        // Read to its end whatever its header says, and never past the limit.
        while ((got = unzReadCurrentFile(file, chunk, sizeof chunk)) > 0 && data.size() <= limit)
            data.append(chunk, std::size_t(got));
        if (got < 0)
            why = "the zip archive's file does not inflate";
        else if (data.size() > limit)
            why = "the zip archive's file is larger than a font can be";
        else if (unzCloseCurrentFile(file) != UNZ_OK)
            why = "the zip archive's file fails its check";
        else
            out = std::move(data);
    }
    unzClose(file);
    return out;
}

} // namespace nfo
