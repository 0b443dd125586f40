#include "tools/glob_set.h"

#include <optional>
#include <utility>

#include <fmt/format.h>

namespace qv::tools {
namespace {

using Token = GlobSet::Token;
using Alternative = GlobSet::Alternative;

// Brace expansion can multiply quickly ("{a,b}{c,d}..."); past this a pattern is refused rather
// than left to eat memory.
constexpr std::size_t kMaxForms = 4096;

// Holds the bare reason; the tokenizer sees expanded forms, so compile adds the pattern as the
// caller wrote it.
struct GlobError {
  std::string reason;
};

template <class T>
using Parsed = Result<T, GlobError>;

// The code point at `at` and its length; an ill-formed byte stands for itself.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  // The lead byte gives the length and the mask strips its length bits. For "é", bytes C3 A9, the
  // length is 2, 0xC3 & 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // A stray continuation byte, or a sequence cut off by the end of the text, is consumed as one
  // byte, so callers always advance and never step past the end.
  if (length == 0 || at + length > text.size()) {
    return {lead, 1};
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return {lead, 1};
    }
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

std::string encode(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The index just past the character class opening at `open`, escapes and a leading "]" kept.
Parsed<std::size_t> class_end(std::string_view pattern, std::size_t open) {
  std::size_t at = open + 1;
  // The negation mark is skipped before the "]" test, so in "[!]a]" the first "]" is a member and
  // the second closes the class.
  if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
    ++at;
  }
  if (at < pattern.size() && pattern[at] == ']') {
    ++at;
  }
  for (; at < pattern.size(); ++at) {
    // An escaped character cannot close the class. A backslash at the very end moves the index
    // past the text, which leads to the error below.
    if (pattern[at] == '\\') {
      ++at;
    } else if (pattern[at] == ']') {
      return at + 1;
    }
  }
  return Err{GlobError{"unclosed character class; missing ']'"}};
}

// Replaces every "{a,b}" group by each of its choices in turn: brace-free pattern texts.
Parsed<std::vector<std::string>> expand_braces(std::string_view pattern) {
  // Starts from one empty form, so that text has something to be appended to. For "a{b,c}d" the
  // forms go from "a" to "ab" and "ac", then to "abd" and "acd".
  std::vector<std::string> forms{""};
  std::optional<std::vector<std::string>> choices;  // the open group's choices so far
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    std::string piece(1, pattern[at]);
    if (pattern[at] == '\\') {
      if (at + 1 == pattern.size()) {
        return Err{GlobError{"dangling '\\'"}};
      }
      // The backslash stays in the piece, so the tokenizer still sees the escape.
      piece += pattern[++at];
    } else if (pattern[at] == '[') {
      // A class is copied whole, so commas and braces inside it do not act on the group: "{[,],b}"
      // has the two choices "[,]" and "b".
      auto end = class_end(pattern, at);
      if (!end) {
        return Err{std::move(end).error()};
      }
      piece = std::string(pattern.substr(at, end.value() - at));
      at = end.value() - 1;
    } else if (pattern[at] == '{') {
      if (choices) {
        return Err{GlobError{"nested alternate groups are not allowed"}};
      }
      // A group starts with one empty choice, so "{}" adds nothing and "{,x}" makes "x" optional.
      choices.emplace(1);
      continue;
    } else if (pattern[at] == '}') {
      if (!choices) {
        return Err{GlobError{"unopened alternate group; missing '{'"}};
      }
      // Checked before the copies are built. Twelve two-way groups make exactly 4096 forms and
      // pass; a thirteenth would make 8192 and is refused.
      if (forms.size() * choices->size() > kMaxForms) {
        return Err{GlobError{"too many alternatives"}};
      }
      std::vector<std::string> expanded;
      for (const auto& form : forms) {
        for (const auto& choice : *choices) {
          expanded.push_back(form + choice);
        }
      }
      forms = std::move(expanded);
      choices.reset();
      continue;
    } else if (pattern[at] == ',' && choices) {
      choices->emplace_back();
      continue;
    }
    if (choices) {
      choices->back() += piece;
    } else {
      for (auto& form : forms) {
        form += piece;
      }
    }
  }
  if (choices) {
    return Err{GlobError{"unclosed alternate group; missing '}'"}};
  }
  return forms;
}

// Reads the class opening at `open` (known to be closed) into a token; answers its end.
Parsed<std::size_t> read_class(std::string_view pattern, std::size_t open, Token& token) {
  token = Token{Token::Kind::Class, {}, {}, false};
  std::size_t at = open + 1;
  if (pattern[at] == '!' || pattern[at] == '^') {
    token.negated = true;
    ++at;
  }
  bool first = true;
  // Reads one member and moves past it. There is no bounds test, because class_end has already
  // found the closing bracket, treating escapes the same way.
  auto next_member = [&]() {
    if (pattern[at] == '\\') {
      ++at;
    }
    const auto [code, length] = decode_at(pattern, at);
    at += length;
    return code;
  };
  while (first || pattern[at] != ']') {
    first = false;
    const char32_t low = next_member();
    char32_t high = low;
    // A "-" right before the closing bracket is a plain member: "[a-]" holds "a" and "-", while
    // "[a-c]" gives one range. A single member is stored as a range with equal ends.
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      ++at;
      high = next_member();
      if (high < low) {
        return Err{GlobError{fmt::format("invalid range; '{}' > '{}'", encode(low), encode(high))}};
      }
    }
    token.ranges.push_back({low, high});
  }
  return at + 1;
}

// Joins neighbouring literals, so that make_alternative finds the longest fixed text at either
// end.
void push_literal(std::vector<Token>& tokens, std::string_view bytes) {
  if (!tokens.empty() && tokens.back().kind == Token::Kind::Literal) {
    tokens.back().literal += bytes;
  } else {
    tokens.push_back(Token{Token::Kind::Literal, std::string(bytes), {}, false});
  }
}

// Adjacent runs match the same as one, so "***" becomes a single token.
void push_any_run(std::vector<Token>& tokens) {
  if (tokens.empty() || tokens.back().kind != Token::Kind::AnyRun) {
    tokens.push_back(Token{Token::Kind::AnyRun, {}, {}, false});
  }
}

bool is_whole_component(std::string_view pattern, std::size_t at) {
  return pattern.substr(at, 2) == "**" && (at == 0 || pattern[at - 1] == '/') &&
         (at + 2 == pattern.size() || pattern[at + 2] == '/');
}

// A brace-free pattern as token sequences: "**/" at the start or between folders matches
// either nothing or any run ending in "/", so it doubles the forms.
Parsed<std::vector<std::vector<Token>>> tokenize(std::string_view pattern) {
  std::vector<std::vector<Token>> forms(1);
  auto each = [&forms](auto&& apply) {
    for (auto& tokens : forms) {
      apply(tokens);
    }
  };
  std::size_t at = 0;
  while (at < pattern.size()) {
    const char c = pattern[at];
    if (is_whole_component(pattern, at) && at + 2 < pattern.size()) {
      if (forms.size() * 2 > kMaxForms) {
        return Err{GlobError{"too many alternatives"}};
      }
      std::vector<std::vector<Token>> doubled = forms;
      for (auto& tokens : doubled) {
        push_any_run(tokens);
        push_literal(tokens, "/");
      }
      forms.insert(forms.end(), doubled.begin(), doubled.end());
      at += 3;
    } else if (c == '*') {
      each(push_any_run);
      at += pattern.substr(at, 2) == "**" ? 2 : 1;
    } else if (c == '?') {
      each([](auto& tokens) { tokens.push_back(Token{Token::Kind::AnyChar, {}, {}, false}); });
      ++at;
    } else if (c == '[') {
      Token token;
      auto end = read_class(pattern, at, token);
      if (!end) {
        return Err{std::move(end).error()};
      }
      each([&token](auto& tokens) { tokens.push_back(token); });
      at = end.value();
    } else {
      if (c == '\\') {
        ++at;  // brace expansion has refused a dangling one
      }
      const auto length = decode_at(pattern, at).second;
      each([&](auto& tokens) { push_literal(tokens, pattern.substr(at, length)); });
      at += length;
    }
  }
  return forms;
}

// Prefix and suffix only allow a quick refusal; the tokens still decide. "ab*ba" passes both tests
// on "aba", where they overlap, and then fails in the token walk.
Alternative make_alternative(std::vector<Token> tokens) {
  Alternative alternative;
  if (!tokens.empty() && tokens.front().kind == Token::Kind::Literal) {
    alternative.literal_prefix = tokens.front().literal;
  }
  if (tokens.size() > 1 && tokens.back().kind == Token::Kind::Literal) {
    alternative.literal_suffix = tokens.back().literal;
  }
  alternative.tokens = std::move(tokens);
  return alternative;
}

bool class_matches(const Token& token, char32_t code) {
  bool member = false;
  for (const auto& range : token.ranges) {
    member = member || (code >= range.low && code <= range.high);
  }
  // Negation flips the membership result, so "[!a]" matches "/" as well.
  return member != token.negated;
}

// Matches the fixed-width token at `pos`; answers where the match ends, or npos.
std::size_t match_fixed(const Token& token, std::string_view text, std::size_t pos) {
  switch (token.kind) {
    case Token::Kind::Literal:
      // Callers keep `pos` within the text's length, beyond which substr would throw.
      return text.substr(pos).starts_with(token.literal) ? pos + token.literal.size()
                                                         : std::string_view::npos;
    case Token::Kind::AnyChar:
      return pos < text.size() ? pos + decode_at(text, pos).second : std::string_view::npos;
    case Token::Kind::Class: {
      if (pos >= text.size()) {
        return std::string_view::npos;
      }
      const auto [code, length] = decode_at(text, pos);
      return class_matches(token, code) ? pos + length : std::string_view::npos;
    }
    case Token::Kind::AnyRun:
      break;
  }
  return std::string_view::npos;
}

// Wildcard matching with one backtracking point: only the latest run can need to grow, since
// every other token matches in exactly one way at a given place. Linear in practice, and
// never worse than tokens times text length.
bool alternative_matches(const Alternative& alternative, std::string_view text) {
  if (!text.starts_with(alternative.literal_prefix) ||
      !text.ends_with(alternative.literal_suffix)) {
    return false;
  }
  const auto& tokens = alternative.tokens;
  // Each failure lets the latest run take one more character and retries the tokens after it.
  // "*.ts" on "a.ts.ts" first fits ".ts" at 1 with text left over, then at 4, where text and
  // tokens end together.
  std::size_t ti = 0;
  std::size_t pos = 0;
  std::size_t run_token = std::string_view::npos;
  std::size_t run_end = 0;
  while (true) {
    if (ti < tokens.size()) {
      if (tokens[ti].kind == Token::Kind::AnyRun) {
        run_token = ti++;
        run_end = pos;
        continue;
      }
      if (const auto next = match_fixed(tokens[ti], text, pos); next != std::string_view::npos) {
        pos = next;
        ++ti;
        continue;
      }
    } else if (pos == text.size()) {
      return true;
    }
    // Reached when a token does not fit or when the tokens are used up before the text. Without a
    // run, or once the run has taken all the text, there is nothing left to try.
    if (run_token == std::string_view::npos || run_end >= text.size()) {
      return false;
    }
    run_end += decode_at(text, run_end).second;
    pos = run_end;
    ti = run_token + 1;
  }
}

}  // namespace

Result<GlobSet> GlobSet::compile(const std::vector<std::string>& patterns) {
  GlobSet set;
  for (const auto& pattern : patterns) {
    auto fail = [&pattern](const GlobError& error) {
      return err(fmt::format("error parsing glob '{}': {}", pattern, error.reason));
    };
    auto expanded = expand_braces(pattern);
    if (!expanded) {
      return fail(expanded.error());
    }
    for (const auto& form : expanded.value()) {
      auto tokenized = tokenize(form);
      if (!tokenized) {
        return fail(tokenized.error());
      }
      for (auto& tokens : tokenized.value()) {
        set.m_alternatives.push_back(make_alternative(std::move(tokens)));
      }
    }
  }
  return set;
}

// A set without patterns matches nothing; an empty pattern matches just the empty path.
bool GlobSet::matches(std::string_view path) const {
  for (const auto& alternative : m_alternatives) {
    if (alternative_matches(alternative, path)) {
      return true;
    }
  }
  return false;
}

}  // namespace qv::tools
