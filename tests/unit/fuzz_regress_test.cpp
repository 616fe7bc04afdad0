// Inputs the fuzz harnesses (fuzz/) found to misbehave, reduced to what made
// them do so, each checked against what the machine must do instead.
#include <cstdint>
#include <functional>
#include <string>

#include "gpu/gpu.h"
#include "gpu_testing.h"

namespace {

constexpr uint32_t LIST = 0x01000401;  // GPU DMA: linked list of packets
constexpr uint32_t RAM_WORDS = RAM_SIZE / 4;

using FuzzRegress = GpuMachine;

// GP0 takes image data of the largest rectangle (65535 x 65535): every word
// it gets from now on moves c2g_c on by 2, which counts the words delivered.
void count_gp0_words() {
  commands_next();
  send({0xa0000000, 0, 0xffffffff});
}

// A list whose nodes overlap, from fuzz_gpu: each RAM word a header of 255
// words linked to the word below it, so every node's words are the headers of
// the 255 nodes above it. Walked in full, one store fed GP0 about 10^8 words.
// A list is cut off once it has delivered as many words as RAM holds, which
// a list of nodes that do not overlap never exceeds.
struct ListCase {
  const char *what;
  std::function<void()> build;
  uint32_t madr;
  uint32_t nodes;  // in the cut-off message
  uint32_t words;  // delivered to GP0
};

TEST_F(FuzzRegress, OverlappingListNodesDeliverAtMostOneWordPerRamWord) {
  const ListCase rows[] = {
      {"255-word nodes, each linked to the word below (the one found): cut off in the node that passes "
       "RAM's 2^19 words",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS; k++) RAM32[k] = 255u << 24 | ((4 * k - 4) & 0x1ffffc);
       },
       0x801ffffc, RAM_WORDS / 255 + 1, RAM_WORDS},
      {"one-word nodes, each word the header of the next and the word of the one before: every word of "
       "RAM delivered once, then the first node is reached again",
       [] {
         for (uint32_t k = 0; k < RAM_WORDS; k++) RAM32[k] = 1u << 24 | (4 * k + 4);
       },
       0, RAM_WORDS, RAM_WORDS},
  };
  for (const ListCase &r : rows) {
    SCOPED_TRACE(r.what);
    reset();
    r.build();
    count_gp0_words();
    std::string out = printed([&] { gpudma(r.madr, 0, LIST); });
    EXPECT_EQ(out, "GPU DMA linked list cut off after " + std::to_string(r.nodes) + " nodes\n");
    EXPECT_EQ(static_cast<uint32_t>(c2g_c) / 2, r.words) << "GP0 words delivered";
    EXPECT_EQ(gp0mode, 2) << "the transfer is still open";
  }
}

}  // namespace
