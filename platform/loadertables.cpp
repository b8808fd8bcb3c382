#include "platform/loadertables.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#ifndef DT_RELRSZ
#define DT_RELRSZ 35
#endif
#ifndef DT_RELR
#define DT_RELR 36
#endif

namespace platform {
namespace {

struct Range {
    std::uintptr_t begin = UINTPTR_MAX, end = 0;
    bool empty() const { return begin >= end; }
    void cover(std::uintptr_t b, std::uintptr_t e)
    {
        begin = std::min(begin, b);
        end = std::max(end, e);
    }
};

// The part of `tables` in a segment mapped read-only from the start: the relocated one made
// read-only afterwards holds pages of our own, which dropping would turn back into the file's.
std::size_t releaseReadOnly(const dl_phdr_info &info, Range tables)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    Range relro;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info.dlpi_phdr[i];
        if (ph.p_type == PT_GNU_RELRO)
            relro.cover(info.dlpi_addr + ph.p_vaddr, info.dlpi_addr + ph.p_vaddr + ph.p_memsz);
    }
    std::size_t released = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &ph = info.dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || ph.p_flags != PF_R)
            continue;
        const std::uintptr_t b = std::max<std::uintptr_t>(tables.begin, info.dlpi_addr + ph.p_vaddr);
        const std::uintptr_t e = std::min<std::uintptr_t>(tables.end, info.dlpi_addr + ph.p_vaddr + ph.p_filesz);
        if (b >= e || (b < relro.end && relro.begin < e))
            continue;
        // Whole pages only: a page the tables share with other data stays.
        const std::uintptr_t first = (b + page - 1) & ~(page - 1), last = e & ~(page - 1);
        if (first < last && ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED) == 0)
            released += last - first;
    }
    return released;
}

// The tables of one object, from its dynamic section: they lie together, the symbol tables
// first and the relocations last, wherever the linker put them.
int releaseObject(dl_phdr_info *info, size_t, void *data)
{
    const ElfW(Dyn) *dynamic = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    if (!dynamic)
        return 0;
    // The loader makes the addresses absolute where the dynamic section is writable.
    const auto address = [&](ElfW(Addr) value) -> std::uintptr_t {
        return value < info->dlpi_addr ? info->dlpi_addr + value : value;
    };
    std::uintptr_t rela = 0, relaSize = 0, rel = 0, relSize = 0, plt = 0, pltSize = 0, relr = 0, relrSize = 0,
                   strings = 0, stringsSize = 0;
    std::uintptr_t starts[6] = {};
    for (const ElfW(Dyn) *d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_TEXTREL:
            return 0; // its text was written to while it was relocated
        case DT_FLAGS:
            if (d->d_un.d_val & DF_TEXTREL)
                return 0;
            break;
        case DT_RELA: rela = address(d->d_un.d_ptr); break;
        case DT_RELASZ: relaSize = d->d_un.d_val; break;
        case DT_REL: rel = address(d->d_un.d_ptr); break;
        case DT_RELSZ: relSize = d->d_un.d_val; break;
        case DT_JMPREL: plt = address(d->d_un.d_ptr); break;
        case DT_PLTRELSZ: pltSize = d->d_un.d_val; break;
        case DT_RELR: relr = address(d->d_un.d_ptr); break;
        case DT_RELRSZ: relrSize = d->d_un.d_val; break;
        case DT_STRTAB: strings = address(d->d_un.d_ptr); break;
        case DT_STRSZ: stringsSize = d->d_un.d_val; break;
        case DT_SYMTAB: starts[0] = address(d->d_un.d_ptr); break;
        case DT_HASH: starts[1] = address(d->d_un.d_ptr); break;
        case DT_GNU_HASH: starts[2] = address(d->d_un.d_ptr); break;
        case DT_VERSYM: starts[3] = address(d->d_un.d_ptr); break;
        case DT_VERNEED: starts[4] = address(d->d_un.d_ptr); break;
        case DT_VERDEF: starts[5] = address(d->d_un.d_ptr); break;
        default: break;
        }
    }
    Range tables;
    for (const auto &[b, n] : {std::pair{rela, relaSize}, {rel, relSize}, {plt, pltSize}, {relr, relrSize}, {strings, stringsSize}})
        if (b && n)
            tables.cover(b, b + n);
    for (const std::uintptr_t b : starts)
        if (b && !tables.empty())
            tables.cover(b, tables.end);
    if (!tables.empty())
        *static_cast<std::size_t *>(data) += releaseReadOnly(*info, tables);
    return 0;
}

} // namespace

std::size_t releaseLoaderTables()
{
    std::size_t released = 0;
    ::dl_iterate_phdr(releaseObject, &released);
    return released;
}

} // namespace platform
