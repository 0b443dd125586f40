#pragma once

// The small scripts the page commands evaluate inside the page. Each is an expression that calls
// a function at once with its one argument, given as a JSON string literal, so no argument can
// end the literal early or become code.

#include <string>
#include <string_view>

namespace qv::browser {

/// Scrolls the first element matching selector into view and returns the centre of its box,
/// {x, y}, in viewport pixels. Throws "selector not found" when nothing matches and "selector
/// not visible" when the element has an empty box.
std::string element_centre_script(std::string_view selector);

/// Focuses the first element matching selector and empties its value when it has one (inputs,
/// text areas); returns true. Throws "selector not found" when nothing matches.
std::string focus_and_clear_script(std::string_view selector);

/// Surveys the page's visible interactive elements (at most 80) and returns {elements,
/// suggestions}: each element's selector, type, label and suggested action, and the five likeliest
/// actions for the goal.
std::string element_survey_script(std::string_view goal);

}  // namespace qv::browser
