/*
 * Hands out heap blocks and keeps a separate record of each live one in a circular doubly linked
 * list, tagged with the site that MEM_SetSite stored last. The site is global state, so it has to
 * be set right before the allocation, as the MEM_ macros do. MEM_Shutdown lists the records still
 * linked but releases nothing, and its lines reach the file only while the log is open.
 */
#include "core/Mem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace {
struct AllocationRecord {
    int32_t id;
    int32_t line;
    uint32_t size;
    char file[201];
    char function[103];
    void* block;
    AllocationRecord* previous;
    AllocationRecord* next;
};

int m_siteLine = 0;
char m_siteFile[208];
char m_siteFunction[104];
AllocationRecord* m_first = nullptr;
int32_t m_liveCount = 0;
int32_t m_nextId = 0;
bool m_report = false;

const char* m_memLeafName(const char* path) {
    const char* leaf = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') leaf = p + 1;
    return leaf;
}

// Bounded copy that always terminates: site texts longer than a record field are cut.
template <size_t N>
void m_memCopyText(char (&field)[N], const char* text) {
    size_t length = strnlen(text, N - 1);
    memcpy(field, text, length);
    field[length] = '\0';
}

// Written in verbose mode only, and the address shows just its low 32 bits.
void m_memLogRecord(const char* what, const AllocationRecord* r) {
    LOG_Write(LOG_MESSAGE | LOG_VERBOSE | LOG_DEBUGGER, "%s id:%d size:%d address:%x file:%s line:%d func:%s\n", what,
              r->id, static_cast<int>(r->size), static_cast<unsigned>(reinterpret_cast<uintptr_t>(r->block)), r->file,
              r->line, r->function);
}
}  // namespace

void MEM_SetSite(int line, const char* sourcePath, const char* functionName) {
    m_siteLine = line;
    m_memCopyText(m_siteFile, sourcePath ? m_memLeafName(sourcePath) : "");
    m_memCopyText(m_siteFunction, functionName ? functionName : "");
}

void* MEM_Alloc(size_t size) {
    if (size < 100) size = 100;
    // The record keeps the size in 32 bits.
    if (size > UINT32_MAX) return nullptr;
    // The record comes first and is given back if the block fails, so the list is never touched by
    // a failed allocation.
    AllocationRecord* r = static_cast<AllocationRecord*>(std::calloc(1, sizeof(AllocationRecord)));
    if (!r) return nullptr;
    void* block = std::malloc(size);
    if (!block) {
        std::free(r);
        return nullptr;
    }
    if (!m_first) {
        r->previous = r->next = r;
        m_first = r;
    } else {
        // Links the record in at the tail, which is the first record's previous, so the list runs
        // from oldest to newest.
        r->next = m_first;
        r->previous = m_first->previous;
        m_first->previous->next = r;
        m_first->previous = r;
    }
    r->size = static_cast<uint32_t>(size);
    r->id = m_nextId++;
    r->block = block;
    r->line = m_siteLine;
    m_memCopyText(r->file, m_siteFile);
    m_memCopyText(r->function, m_siteFunction);
    ++m_liveCount;
    m_memLogRecord("new", r);
    return block;
}

void MEM_Free(void* block) {
    AllocationRecord* r = m_first;
    // The list has no null end, so the live count bounds the search. A null or unknown pointer
    // matches nothing and is ignored; the cost grows with the number of live blocks.
    for (int32_t i = 0; r && i < m_liveCount; ++i, r = r->next) {
        if (r->block != block) continue;
        m_memLogRecord("delete", r);
        std::free(r->block);
        // A record that is its own neighbour is the last one, and the list becomes empty.
        if (r->next == r) {
            m_first = nullptr;
        } else {
            r->previous->next = r->next;
            r->next->previous = r->previous;
            if (m_first == r) m_first = r->next;
        }
        std::free(r);
        --m_liveCount;
        return;
    }
}

void MEM_Startup() { m_report = true; }

void MEM_Shutdown() {
    // Reports once per MEM_Startup; a second call does nothing.
    if (!m_report) return;
    m_report = false;
    if (m_liveCount == 0) {
        LOG_Write(LOG_MESSAGE | LOG_VERBOSE | LOG_FILE, "no memory leaks found\n");
        return;
    }
    LOG_Write(LOG_ERROR | LOG_FILE, "%d memory %s found\n", m_liveCount, m_liveCount == 1 ? "leak" : "leaks");
    AllocationRecord* r = m_first;
    for (int32_t i = 0; i < m_liveCount; ++i, r = r->next)
        LOG_Write(LOG_MESSAGE | LOG_FILE, "id:%d size:%d address:%x file:%s line:%d func:%s\n", r->id,
                  static_cast<int>(r->size), static_cast<unsigned>(reinterpret_cast<uintptr_t>(r->block)), r->file,
                  r->line, r->function);
}

int32_t MEM_GetLiveCount() { return m_liveCount; }
