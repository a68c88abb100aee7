// Where a decoder's large blocks come from in a test: a source that counts what it hands out,
// in place of the program's own, so that a test sees what a decode takes and that it all
// comes back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "toolkit/core/large_memory.h"

namespace counting {

struct CountingSource {
    static inline std::map<void*, std::size_t> out;
    static inline std::vector<std::size_t> made;

    static void* allocate(std::size_t bytes) {
        void* block = std::calloc(bytes, 1);
        out[block] = bytes;
        made.push_back(bytes);
        return block;
    }
    static void release(void* block, std::size_t) {
        out.erase(block);
        std::free(block);
    }
};

// Large blocks come from the counting source while a test runs.
class DecoderMemory : public testing::Test {
  protected:
    void SetUp() override {
        CountingSource::out.clear();
        CountingSource::made.clear();
        toolkit::use_large_memory({CountingSource::allocate, CountingSource::release});
    }
    void TearDown() override { toolkit::use_large_memory({}); }
};

}  // namespace counting
