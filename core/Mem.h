#pragma once
// The allocation tracker: every object of the game is allocated here right
// after its site was recorded, so shut-down can report what was never released.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

void MEM_SetSite(int line, const char* sourcePath, const char* functionName);
// Blocks are at least 100 bytes; null when the system heap refuses.
void* MEM_Alloc(size_t size);
void MEM_Free(void* block);
void MEM_Startup();
void MEM_Shutdown();

int32_t MEM_GetLiveCount();

template <typename T, typename... Args>
T* MEM_Construct(Args&&... args) {
    void* block = MEM_Alloc(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

template <typename T>
const void* m_memBlockOf(const T* object) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(object);
    else return object;
}

template <typename T>
void MEM_Destroy(T* object) {
    if (!object) return;
    // Through a base pointer the block starts at the most derived object, not at the base part.
    void* block = const_cast<void*>(m_memBlockOf(object));
    object->~T();
    MEM_Free(block);
}

// MEM_NEW(Type, constructor arguments...) and MEM_DELETE(pointer) record the site themselves.
#define MEM_NEW(T, ...) (MEM_SetSite(__LINE__, __FILE__, __func__), MEM_Construct<T>(__VA_ARGS__))
#define MEM_DELETE(p) (MEM_SetSite(__LINE__, __FILE__, __func__), MEM_Destroy(p))
#define MEM_ALLOC(size) (MEM_SetSite(__LINE__, __FILE__, __func__), MEM_Alloc(size))
#define MEM_FREE(p) (MEM_SetSite(__LINE__, __FILE__, __func__), MEM_Free(p))
