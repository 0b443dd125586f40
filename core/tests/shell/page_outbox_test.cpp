/*
 * Tests the path from native code to a page's scripts. Channels and the event bus push JSON text
 * into a PageOutbox, which asks its owner once to come and drain it, and the owner takes batches
 * capped by entry count and bytes. A producer can wait for room when too much is queued, and
 * closing the outbox releases it. The bus and the channels do not keep a page alive, so sending to
 * one that is gone fails quietly. The last tests cover the event plugin, which puts page calls
 * onto the bus, and the Reply that carries a command's single answer.
 */
#include "shell/page_outbox.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/channel.h"
#include "shell/event_bus.h"
#include "shell/plugins/core_plugins.h"

namespace qv::shell {
namespace {

using nlohmann::json;

TEST(PageOutbox, BatchesEntriesInOrderAndSchedulesOncePerRun) {
  int scheduled = 0;
  PageOutbox outbox([&] { ++scheduled; });
  // A channel entry becomes [0,id,value] and an event [1,name,payload]. The value is already JSON
  // text and is placed in the batch as it stands.
  EXPECT_TRUE(outbox.push_channel(7, R"({"a":1})"));
  EXPECT_TRUE(outbox.push_event("tool-chunk", R"("x")"));
  EXPECT_TRUE(outbox.push_channel(7, "2"));
  EXPECT_EQ(scheduled, 1);
  const auto batch = outbox.take(100, 1 << 20);
  EXPECT_EQ(batch.json, R"([[0,7,{"a":1}],[1,"tool-chunk","x"],[0,7,2]])");
  EXPECT_FALSE(batch.more);
  EXPECT_TRUE(outbox.take(100, 1 << 20).json.empty());
  // The queue was drained, so this push starts a new run and asks for a second drain.
  outbox.push_channel(1, "3");
  EXPECT_EQ(scheduled, 2);
}

TEST(PageOutbox, CapsABatchAndKeepsTheRestForTheNext) {
  int scheduled = 0;
  PageOutbox outbox([&] { ++scheduled; });
  for (int i = 0; i < 5; ++i) {
    outbox.push_channel(1, std::to_string(i));
  }
  auto first = outbox.take(2, 1 << 20);
  EXPECT_EQ(first.json, "[[0,1,0],[0,1,1]]");
  EXPECT_TRUE(first.more);
  outbox.push_channel(1, "5");  // the owner drains again anyway: no new schedule
  EXPECT_EQ(scheduled, 1);
  // The entry [0,1,2] is 7 bytes long, and a second one would bring the entries to 14, past the
  // cap of 12.
  auto second = outbox.take(100, 12);  // byte cap: the first entry always goes
  EXPECT_EQ(second.json, "[[0,1,2]]");
  EXPECT_EQ(outbox.take(100, 1 << 20).json, "[[0,1,3],[0,1,4],[0,1,5]]");
}

TEST(PageOutbox, KeepsEachWritersOrderAcrossThreads) {
  std::atomic<int> scheduled{0};
  PageOutbox outbox([&] { ++scheduled; });
  constexpr int kWriters = 4;
  constexpr int kMessages = 2000;
  // Declared after the outbox, so the threads are joined before the outbox they push to is
  // destroyed.
  std::vector<std::jthread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&outbox, w] {
      for (int i = 0; i < kMessages; ++i) {
        outbox.push_channel(static_cast<std::uint64_t>(w), std::to_string(i));
      }
    });
  }
  std::vector<int> next(kWriters, 0);
  int received = 0;
  // Polls without waiting for the schedule callback. The loop ends when 4 * 2000 entries have
  // arrived, so a lost entry would show up as a hang and not as a failed check.
  while (received < kWriters * kMessages) {
    const auto batch = outbox.take(64, 1 << 20);
    // An empty batch is an empty string, which is not valid JSON, hence the "[]" in its place.
    for (const auto& entry : json::parse(batch.json.empty() ? "[]" : batch.json)) {
      const auto writer = entry[1].get<int>();
      // Writers may interleave freely, but the numbers of any one writer must come out as 0, 1, 2
      // and so on.
      EXPECT_EQ(entry[2].get<int>(), next[writer]++);
      ++received;
    }
  }
  // How often a drain is requested depends on how the threads and the reader interleave, so one is
  // the only sure bound.
  EXPECT_GE(scheduled.load(), 1);
}

TEST(PageOutbox, RefusesAfterThePageIsGone) {
  PageOutbox outbox([] {});
  outbox.push_channel(1, "1");
  outbox.close();
  EXPECT_FALSE(outbox.push_channel(1, "2"));
  // Closing also discards the entry queued before it.
  EXPECT_TRUE(outbox.take(10, 100).json.empty());
}

TEST(PageOutbox, HoldsAProducerPastTheHighWaterMarkUntilThePageHasDrainedIt) {
  PageOutbox outbox([] {});
  int resumed = 0;
  const auto wait = [&] { outbox.when_room([&] { ++resumed; }); };
  // The frame around the x's takes 8 bytes: five for [0,1, then two quotes and the closing
  // bracket. With kMiB - 8 x's, each entry adds one whole MiB to the byte count.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // [0,1,"x…x"] is exactly 1 MiB long.
  const std::string payload = '"' + std::string(kMiB - 8, 'x') + '"';
  // Counts the entries the outbox holds. Both helpers below keep it in step, so the final check
  // can compare it with what is left.
  std::size_t queued = 0;
  const auto queue_up_to = [&](std::size_t bytes) {
    for (; queued * kMiB < bytes; ++queued) {
      outbox.push_channel(1, payload);
    }
  };
  const auto drain_down_to = [&](std::size_t bytes) {
    for (; queued * kMiB > bytes; --queued) {
      outbox.take(1, SIZE_MAX);
    }
  };
  queue_up_to(PageOutbox::kHighWaterBytes);  // at the mark, not past it
  wait();
  EXPECT_EQ(resumed, 1);
  // One byte more makes the helper push one more whole entry, which takes the queue past the mark.
  // The two waits that follow are held, so the count stays at 1.
  queue_up_to(PageOutbox::kHighWaterBytes + 1);
  wait();
  wait();
  EXPECT_EQ(resumed, 1);
  // Falling below the high mark is not enough. Waiting for the low one keeps a producer from
  // stopping and starting around a single threshold.
  drain_down_to(PageOutbox::kLowWaterBytes + kMiB);  // under the high mark, over the low one
  EXPECT_EQ(resumed, 1);
  drain_down_to(PageOutbox::kLowWaterBytes);
  // Both held callbacks run now, each once: 1 + 2 = 3.
  EXPECT_EQ(resumed, 3);
  // Nothing was dropped on the way.
  EXPECT_EQ(json::parse(outbox.take(SIZE_MAX, SIZE_MAX).json).size(), queued);
}

TEST(PageOutbox, AGonePageLetsItsProducersGoAndDropsWhatItHeld) {
  PageOutbox outbox([] {});
  // The x's alone fill the high-water mark, so with quotes and frame this single entry is past it.
  const std::string payload = '"' + std::string(PageOutbox::kHighWaterBytes, 'x') + '"';
  outbox.push_channel(1, payload);
  bool resumed = false;
  outbox.when_room([&] { resumed = true; });
  EXPECT_FALSE(resumed);
  outbox.close();
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(outbox.take(10, SIZE_MAX).json.empty());
  // On a closed outbox a waiter is called at once, as no later drain could release it.
  bool after_close = false;
  outbox.when_room([&] { after_close = true; });
  EXPECT_TRUE(after_close);
}

TEST(Channel, ReadsItsArgumentAndWritesToThePage) {
  auto page = std::make_shared<PageOutbox>([] {});
  CommandCall call{"ws_connect", "{}", "main", page};
  // Refused are a bare number, a missing id, letters before or after the digits, another prefix
  // and a negative id.
  for (const auto* bad : {R"(7)", R"("__CHANNEL__:")", R"("__CHANNEL__:x1")", R"("__CHANNEL__:1x")",
                          R"("CHANNEL:1")", R"("__CHANNEL__:-1")"}) {
    EXPECT_FALSE(channel_from_arg(call, json::parse(bad))) << bad;
  }
  const auto channel = channel_from_arg(call, "__CHANNEL__:42").value();
  EXPECT_EQ(channel.id(), 42U);
  EXPECT_TRUE(channel.send({{"kind", "status"}}));
  EXPECT_EQ(page->take(10, 1000).json, R"([[0,42,{"kind":"status"}]])");
  // Both owners must let go before the page is destroyed. The channel then fails to send, which
  // shows that it holds no owning reference itself.
  page.reset();
  call.page.reset();  // the window closed: nothing holds its page any more
  EXPECT_FALSE(channel.send(1));
}

TEST(EventBus, EmitsToEveryPageOrToOneWindow) {
  auto main = std::make_shared<PageOutbox>([] {});
  auto preview = std::make_shared<PageOutbox>([] {});
  EventBus bus;
  bus.attach("main", main);
  bus.attach("mobile-preview", preview);
  // The result is the number of pages reached.
  EXPECT_EQ(bus.emit("tool-chunk", {{"data", "x"}}), 2U);
  EXPECT_TRUE(bus.emit_to("mobile-preview", "mobile-preview:log", "line"));
  EXPECT_FALSE(bus.emit_to("other", "e", nullptr));
  EXPECT_EQ(main->take(10, 1000).json, R"([[1,"tool-chunk",{"data":"x"}]])");
  EXPECT_EQ(preview->take(10, 1000).json,
            R"([[1,"tool-chunk",{"data":"x"}],[1,"mobile-preview:log","line"]])");
  bus.detach("main");
  // This page was never detached, yet the bus no longer counts it once its last owner is gone.
  preview.reset();
  EXPECT_EQ(bus.emit("e", nullptr), 0U);
}

TEST(EventBus, AnOrderedPayloadKeepsItsKeyOrder) {
  auto main = std::make_shared<PageOutbox>([] {});
  EventBus bus;
  bus.attach("main", main);
  // The plain json type sorts its keys and would give phase, port, projectRoot. The ordered type
  // keeps them as written here.
  const nlohmann::ordered_json payload{{"projectRoot", "/w"}, {"phase", "started"}, {"port", 1}};
  EXPECT_EQ(bus.emit_ordered("mobile-preview:lifecycle", payload), 1U);
  EXPECT_EQ(main->take(10, 1000).json,
            R"([[1,"mobile-preview:lifecycle",{"projectRoot":"/w","phase":"started","port":1}]])");
}

TEST(EventPlugin, EmitsPageEventsAndChecksTheirNames) {
  auto page = std::make_shared<PageOutbox>([] {});
  EventBus bus;
  bus.attach("main", page);
  auto plugin = make_event_plugin(bus);
  struct Case {
    std::string command;
    std::string args;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {"emit", R"({"event":"a:b/c-d_e","payload":1})", true, "null"},
      {"emit_to", R"({"label":"main","event":"x","payload":2})", true, "null"},
      {"emit_to", R"({"label":"gone","event":"x"})", false, R"(no window labelled "gone")"},
      {"emit", R"({"event":"bad name"})", false,
       R"(invalid event name "bad name": use letters, digits and - / : _ only)"},
      {"emit", R"({"event":""})", false,
       R"(invalid event name "": use letters, digits and - / : _ only)"},
      {"listen", R"({})", false, "Command plugin:event|listen not found"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    std::string text;
    plugin->invoke({"plugin:event|" + c.command, c.args, "main", page}, c.command,
                   Reply([&](bool o, std::string t) {
                     ok = o;
                     text = std::move(t);
                   }));
    // The answer is read right after invoke returns, so this test relies on the event plugin
    // answering within the call.
    EXPECT_EQ(ok, c.ok) << c.args;
    EXPECT_EQ(text, c.text) << c.args;
  }
  // The two accepted events are here and nothing from the refused calls.
  EXPECT_EQ(page->take(10, 1000).json, R"([[1,"a:b/c-d_e",1],[1,"x",2]])");
}

TEST(Reply, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  std::vector<std::pair<bool, std::string>> answers;
  const auto record = [&](bool ok, std::string text) { answers.emplace_back(ok, std::move(text)); };
  {
    const Reply reply(record);
    const Reply copy = reply;
    // Copies share one answer: after the copy resolves, the original's later reject has no effect.
    copy.resolve("1");
    reply.reject("late");
  }
  { const Reply unanswered(record); }
  {
    const Reply from_thread(record);
    // The temporary thread is joined in the same statement, so its answer is recorded before the
    // scope ends and the next check reads the vector.
    std::jthread([from_thread] { from_thread.resolve("2"); }).join();
  }
  ASSERT_EQ(answers.size(), 3U);
  EXPECT_EQ(answers[0], std::make_pair(true, std::string("1")));
  EXPECT_EQ(answers[1], std::make_pair(false, std::string("the command ended without answering")));
  EXPECT_EQ(answers[2], std::make_pair(true, std::string("2")));
}

}  // namespace
}  // namespace qv::shell
