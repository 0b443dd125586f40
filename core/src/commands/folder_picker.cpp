/*
 * Turns the picker's callback into something a coroutine can await: the coroutine suspends while
 * the picker is open and resumes with the user's choice.
 */
#include "commands/folder_picker.h"

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

namespace qv::commands {

boost::asio::awaitable<FolderChoice> choose_folder(std::shared_ptr<FolderPicker> picker,
                                                   std::string window_label) {
  if (!picker) {
    co_return err("no folder picker is available in this process");
  }
  auto initiate = [&picker, &window_label](auto handler) {
    // std::function needs a copyable callable, but the completion handler is move-only, so the
    // callback shares it through a pointer.
    auto shared = std::make_shared<decltype(handler)>(std::move(handler));
    picker->pick_folder(window_label, [shared](FolderChoice choice) {
      auto executor = boost::asio::get_associated_executor(*shared);
      // The callback may arrive on any thread; posting resumes the coroutine on its own executor
      // instead of there.
      boost::asio::post(executor, [shared, choice = std::move(choice)]() mutable {
        (*shared)(std::optional<FolderChoice>(std::move(choice)));
      });
    });
  };
  auto choice = co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable),
                                                     void(std::optional<FolderChoice>)>(
      std::move(initiate), boost::asio::use_awaitable);
  co_return std::move(*choice);
}

}  // namespace qv::commands
