/*
 * Builds the JavaScript expressions that the page commands evaluate in the page. Each script is a
 * constant arrow function taking one string, and call_with turns it into a call with the caller's
 * text as a JSON literal, so selectors and goals arrive as data and not as code. The functions
 * report a missing or boxless element by throwing and otherwise return plain values.
 */
#include "browser/page_scripts.h"

#include <nlohmann/json.hpp>

namespace qv::browser {
namespace {

// The element is scrolled to the middle of the viewport first (at once, whatever the page's own
// scroll behaviour), so an element below the fold is clicked where it is, and an element
// without a box is refused rather than clicked at its corner.
constexpr std::string_view kElementCentre = R"js((selector) => {
  const element = document.querySelector(selector);
  if (!element) throw new Error('selector not found');
  element.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
  const box = element.getBoundingClientRect();
  if (!(box.width > 0) || !(box.height > 0)) throw new Error('selector not visible');
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
})js";

// The 'value' test lets elements without that property, such as an editable div, be focused
// without gaining a stray one; their existing content stays.
constexpr std::string_view kFocusAndClear = R"js((selector) => {
  const element = document.querySelector(selector);
  if (!element) throw new Error('selector not found');
  element.focus();
  if ('value' in element) element.value = '';
  return true;
})js";

// Keeps the first 80 visible candidates in document order. A selector comes from id, then
// data-testid, data-test and name, and last from a path of at most four nth-child steps, so it
// need not be unique. With goal "save", a button labelled "Save draft" scores 1 and the others
// 0.5; with an empty goal all score 0.5. The sort is stable, so ties stay in document order before
// the top five become suggestions. The score is stripped from elements and appears only as
// confidence.
constexpr std::string_view kElementSurvey = R"js((goalText) => {
  const goal = String(goalText).toLowerCase();
  const escape = (value) => (window.CSS && typeof CSS.escape === 'function')
    ? CSS.escape(value)
    : String(value).replace(/[^a-zA-Z0-9_-]/gu, (c) => '\\' + c);
  const trimmedText = (node) => (node && node.textContent ? node.textContent.trim() : null);
  const labelSource = (element) => {
    const aria = element.getAttribute('aria-label');
    if (aria) return aria.trim();
    const labelledBy = element.getAttribute('aria-labelledby');
    const byReference = labelledBy ? trimmedText(document.getElementById(labelledBy)) : null;
    if (byReference !== null) return byReference;
    const id = element.getAttribute('id');
    const forLabel = id ? trimmedText(document.querySelector('label[for="' + escape(id) + '"]')) : null;
    if (forLabel !== null) return forLabel;
    return (element.innerText || element.textContent || element.getAttribute('placeholder') ||
      element.getAttribute('title') || '').trim();
  };
  const pathOf = (element) => {
    const steps = [];
    for (let node = element; node && node.nodeType === 1 && steps.length < 4; node = node.parentElement) {
      const parent = node.parentElement;
      const position = parent ? ':nth-child(' + (Array.prototype.indexOf.call(parent.children, node) + 1) + ')' : '';
      steps.unshift(node.tagName.toLowerCase() + position);
    }
    return steps.join(' > ');
  };
  const selectorOf = (element) => {
    const id = element.getAttribute('id');
    if (id) return '#' + escape(id);
    const testId = element.getAttribute('data-testid');
    if (testId) return '[data-testid="' + escape(testId) + '"]';
    const test = element.getAttribute('data-test');
    if (test) return '[data-test="' + escape(test) + '"]';
    const name = element.getAttribute('name');
    if (name) return element.tagName.toLowerCase() + '[name="' + escape(name) + '"]';
    return pathOf(element);
  };
  const isVisible = (element) => {
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    return box.width > 0 && box.height > 0 && style.visibility !== 'hidden' && style.display !== 'none';
  };
  const candidates = Array.from(document.querySelectorAll(
    'a, button, input, textarea, select, [role=button], [role=link], [tabindex]'));
  const records = candidates.filter(isVisible).slice(0, 80).map((element) => {
    const label = labelSource(element).replace(/\s+/g, ' ').slice(0, 120);
    const type = (element.getAttribute('role') || element.tagName || 'element').toLowerCase();
    const haystack = [label, type, element.getAttribute('id') || '', element.getAttribute('name') || '']
      .join(' ').toLowerCase();
    return {
      selector: selectorOf(element),
      type,
      label: label || type,
      suggestedAction: type.includes('input') || type.includes('textarea') ? 'type' : 'click',
      score: goal && haystack.includes(goal) ? 1 : 0.5,
    };
  });
  const reasoning = goal
    ? 'Visible element matched the page goal or is a likely interaction target.'
    : 'Visible interactive element.';
  const suggestions = records.slice().sort((a, b) => b.score - a.score).slice(0, 5).map((record) => ({
    action: record.suggestedAction + ' ' + record.selector,
    confidence: record.score,
    reasoning,
  }));
  const elements = records.map(({ score, ...element }) => element);
  return { elements, suggestions };
})js";

// The parentheses around the function let it be called on the spot. dump quotes and escapes the
// argument: a[name="q"] becomes (function)("a[name=\"q\"]"), so quotes in it cannot end the
// literal. With its default settings dump throws on text that is not valid UTF-8.
std::string call_with(std::string_view function, std::string_view argument) {
  std::string script = "(";
  script += function;
  script += ")(";
  script += nlohmann::json(argument).dump();
  script += ")";
  return script;
}

}  // namespace

// The script's value is {x, y} within the viewport: a box with left 10 and width 100 gives x = 60.
// It has to be evaluated by value for those numbers to come back.
std::string element_centre_script(std::string_view selector) {
  return call_with(kElementCentre, selector);
}

std::string focus_and_clear_script(std::string_view selector) {
  return call_with(kFocusAndClear, selector);
}

// The goal is matched as one lower-cased substring, not word by word, so "save draft" does not
// match a label reading "Draft: save".
std::string element_survey_script(std::string_view goal) {
  return call_with(kElementSurvey, goal);
}

}  // namespace qv::browser
