// Tool calls running at once through the command dispatcher, as the page sends them: writes of
// one file must neither lose edits nor let two exclusive creators both succeed.

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/tools.h"
#include "common/temp_dir.h"
#include "main/dispatcher.h"

namespace qv::dispatch {
namespace {

using namespace std::chrono_literals;
using Outcome = Result<std::string, std::string>;

constexpr int parallel_calls = 20;

class ExecToolParallelTest : public ::testing::Test {
 protected:
  // Starts every call before waiting for any, and answers each call's envelope.
  std::vector<nlohmann::json> run_all(const std::vector<nlohmann::json>& tool_calls) {
    // Sized once and never grown, because the callbacks keep a reference to the vector and write
    // to their own index, possibly while later calls are still being dispatched.
    std::vector<std::promise<Outcome>> answered(tool_calls.size());
    for (std::size_t index = 0; index < tool_calls.size(); ++index) {
      nlohmann::json payload = {{"requestId", fmt::format("r{}", index)},
                                {"workspace", workspace.path().string()},
                                {"name", tool_calls[index]["name"]},
                                {"args", tool_calls[index]["args"]}};
      dispatcher.dispatch(
          {"exec_tool", payload.dump(), "main"},
          [&answered, index](Outcome outcome) { answered[index].set_value(std::move(outcome)); });
    }
    std::vector<nlohmann::json> envelopes;
    // Collected in the order of the calls, not of completion, so envelopes[i] belongs to
    // tool_calls[i].
    for (auto& promise : answered) {
      // An answer that arrived earlier is kept in the promise's shared state, so taking the future
      // this late loses nothing.
      auto answer = promise.get_future();
      EXPECT_EQ(answer.wait_for(60s), std::future_status::ready);
      auto outcome = answer.get();
      EXPECT_TRUE(outcome.ok());
      // A rejected call still adds an empty object, which keeps the indexes aligned.
      envelopes.push_back(nlohmann::json::parse(outcome ? outcome.value() : "{}"));
    }
    return envelopes;
  }

  // Declared first and so destroyed last: the directory outlives the runtime and the dispatcher
  // whose calls use it.
  qv::testing::TempDir workspace;
  Runtime runtime;
  Dispatcher dispatcher{runtime, commands::tool_commands()};
};

// Every call rewrites the same file but replaces a different marker. An edit based on a stale read
// would put another call's old marker back, although that call had reported success.
TEST_F(ExecToolParallelTest, EveryReportedEditIsInTheFile) {
  std::string text;
  for (int index = 0; index < parallel_calls; ++index) {
    // The brackets keep the markers distinct: "<1>" does not occur in "<11>", whereas a bare 1
    // would match in several lines.
    text += fmt::format("<{}>\n", index);
  }
  workspace.write("shared.txt", text);
  std::vector<nlohmann::json> calls;
  for (int index = 0; index < parallel_calls; ++index) {
    calls.push_back({{"name", "search_replace"},
                     {"args",
                      {{"path", "shared.txt"},
                       {"old_string", fmt::format("<{}>", index)},
                       {"new_string", fmt::format("[{}]", index)}}}});
  }
  const auto envelopes = run_all(calls);
  const std::string edited = qv::testing::file_contents(workspace / "shared.txt");
  for (int index = 0; index < parallel_calls; ++index) {
    EXPECT_EQ(envelopes[index]["success"], true) << envelopes[index];
    EXPECT_NE(edited.find(fmt::format("[{}]\n", index)), std::string::npos) << index;
  }
}

TEST_F(ExecToolParallelTest, ExactlyOneExclusiveCreatorSucceeds) {
  std::vector<nlohmann::json> calls;
  for (int index = 0; index < parallel_calls; ++index) {
    // Taking the index modulo 3 mixes the tools: of 20 calls, 7 create, 7 copy and 6 move, so the
    // exclusion must hold between different tools too.
    const char* tools[] = {"create_file", "copy_file", "move_file"};
    // One argument object serves all three tools, since it carries both a path with content and a
    // source with a destination.
    calls.push_back({{"name", tools[index % 3]},
                     {"args",
                      {{"path", "new.txt"},
                       {"content", fmt::format("writer {}", index)},
                       {"overwrite", false},
                       {"sourcePath", fmt::format("source{}.txt", index)},
                       {"destinationPath", "new.txt"}}}});
    // The source holds the same text as the content argument, so the final check works whichever
    // tool wins.
    workspace.write(fmt::format("source{}.txt", index), fmt::format("writer {}", index));
  }
  const auto envelopes = run_all(calls);
  int succeeded = 0;
  std::string winner;
  for (int index = 0; index < parallel_calls; ++index) {
    if (envelopes[index]["success"] == true) {
      ++succeeded;
      winner = fmt::format("writer {}", index);
      continue;
    }
    const auto error = envelopes[index]["error"].get<std::string>();
    EXPECT_TRUE(error == "file already exists and overwrite is false" ||
                error == "destination already exists and overwrite is false")
        << error;
  }
  EXPECT_EQ(succeeded, 1);
  // Also shows that no losing call changed the file after the winner had written it.
  EXPECT_EQ(qv::testing::file_contents(workspace / "new.txt"), winner);
}

}  // namespace
}  // namespace qv::dispatch
