/*
 * Parses JSON text into an ordered document and words the failures of typed reads. The parser
 * sends events to a builder, which writes each value straight into its final place in the tree and
 * keeps a stack of the containers still open. Any event that returns false stops the parse, and
 * the builder's stored text becomes the error. The remaining functions work on a finished
 * document: they copy it to a plain DOM, describe a value found, or match a variant name.
 */
#include "support/json_decoder.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace qv::json {
namespace {

// Builds a Value from the parser's events, keeping duplicate keys (pushed straight onto the
// ordered map's vector) and refusing nesting deeper than max_depth.
class DocumentBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  // Written out rather than defaulted: a defaulted one would be noexcept, yet it builds a JSON
  // value, whose constructors can throw.
  DocumentBuilder() {}

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool value) { return put(Value(value)); }
  bool number_integer(number_integer_t value) { return put(Value(value)); }
  bool number_unsigned(number_unsigned_t value) { return put(Value(value)); }
  bool number_float(number_float_t value, const string_t& /*text*/) { return put(Value(value)); }
  bool string(string_t& value) { return put(Value(std::move(value))); }
  bool binary(binary_t& /*value*/) { return fail("binary values are not JSON"); }

  bool start_object(std::size_t /*size*/) { return open(Value::object()); }
  bool start_array(std::size_t /*size*/) { return open(Value::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& key) {
    // The ordered map's own insertion skips a key it already holds, so the member is appended
    // through the underlying vector to keep duplicates.
    auto& members = static_cast<std::vector<Value::object_t::value_type>&>(
        m_open.back()->get_ref<Value::object_t&>());
    members.emplace_back(std::move(key), nullptr);
    // Taken afresh for each key, because appending can move the vector's earlier members. It is
    // used by the next value or container event.
    m_pending_member = &members.back().second;
    return true;
  }

  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& error) {
    return fail(strip_exception_id(error.what()));
  }

  // Moves the root out, so it is called once, after a successful parse.
  Value take() { return std::move(m_root); }
  const std::string& error() const { return m_error; }

 private:
  static std::string strip_exception_id(std::string text) {
    // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at ..."
    if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != text.npos) {
      text.erase(0, end + 2);
    }
    return text;
  }

  // Finds where the next value belongs: the root when nothing is open, a new last element in an
  // array, or the member whose key was just read in an object.
  Value* slot() {
    if (m_open.empty()) {
      return &m_root;
    }
    Value* container = m_open.back();
    if (container->is_array()) {
      container->get_ref<Value::array_t&>().emplace_back();
      return &container->get_ref<Value::array_t&>().back();
    }
    return m_pending_member;
  }

  bool put(Value value) {
    *slot() = std::move(value);
    return true;
  }

  bool open(Value container) {
    // Checked before slot() so that a refused container adds no element. With 128 containers open,
    // the next one fails; scalars inside the deepest are still accepted.
    if (m_open.size() >= max_depth) {
      return fail("recursion limit exceeded");
    }
    Value* target = slot();
    *target = std::move(container);
    // The pointer stays valid while this container is open, because its parent receives no further
    // members or elements until it closes.
    m_open.push_back(target);
    return true;
  }

  bool close() {
    // The finished container already sits in its parent, so only the stack changes.
    m_open.pop_back();
    return true;
  }

  bool fail(std::string text) {
    if (m_error.empty()) {
      m_error = std::move(text);
    }
    return false;
  }

  Value m_root;
  std::vector<Value*> m_open;
  Value* m_pending_member = nullptr;
  std::string m_error;
};

// Rust's debug form of a string, as the reader quotes strings it did not expect.
std::string quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned bytes keep the parts of UTF-8 characters at 0x80 and above, so they pass through
  // unchanged instead of comparing as negative control codes.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += fmt::format("\\u{{{:x}}}", c);
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The shortest round-trip digits in the reader's layout: 2.5, 8.0, 0.0001, 1e20, 1.5e-7.
std::string format_float(double number) {
  // Zero is handled apart so that its sign survives, as == treats -0.0 and 0.0 alike.
  if (number == 0) {
    return std::signbit(number) ? "-0.0" : "0.0";
  }
  std::array<char, 64> buffer{};
  auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                           std::chars_format::scientific)
                 .ptr;
  std::string_view text(buffer.data(), end - buffer.data());
  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.remove_prefix(1);
  }
  const auto e_at = text.find('e');
  std::string digits(text.substr(0, e_at));
  // Leaves the bare significant digits: 2.5 arrives as 2.5e+00 and gives digits 25, exponent 0.
  std::erase(digits, '.');
  std::string_view exponent_text = text.substr(e_at + 1);
  // from_chars does not accept a leading plus sign.
  if (exponent_text.front() == '+') {
    exponent_text.remove_prefix(1);
  }
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  const int k = point - length;    // value = digits * 10^k
  // Whole numbers of up to 16 digits: 100 has digits 1, point 3 and k 2, giving 100.0. 1e16 has
  // point 17 and falls through to the exponent form.
  if (k >= 0 && point <= 16) {
    return sign + digits + std::string(k, '0') + ".0";
  }
  // The point falls inside the digits: 25 with point 1 gives 2.5.
  if (point > 0 && point <= 16) {
    return sign + digits.substr(0, point) + "." + digits.substr(point);
  }
  // Small fractions: 0.0001 has exponent -4 and point -3, so three zeros go before the 1. 1e-6 has
  // point -5 and takes the exponent form.
  if (point > -5 && point <= 0) {
    return sign + "0." + std::string(-point, '0') + digits;
  }
  // A single digit gets no decimal point, so 1e20 stays 1e20 while digits 15 with exponent -7 give
  // 1.5e-7.
  std::string mantissa = length == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
  return fmt::format("{}{}e{}", sign, mantissa, point - 1);
}

std::string expected_variants(std::span<const std::string_view> names) {
  switch (names.size()) {
    case 0:
      return "there are no variants";
    case 1:
      return fmt::format("`{}`", names[0]);
    case 2:
      return fmt::format("`{}` or `{}`", names[0], names[1]);
    default: {
      std::string out = "one of ";
      for (std::size_t i = 0; i < names.size(); ++i) {
        out += fmt::format("{}`{}`", i == 0 ? "" : ", ", names[i]);
      }
      return out;
    }
  }
}

}  // namespace

Result<Value> parse(std::string_view text) {
  DocumentBuilder builder;
  // Strict by default, so trailing characters also end up as a parse error.
  if (!Value::sax_parse(text, &builder)) {
    return Err{builder.error()};
  }
  return builder.take();
}

nlohmann::json to_plain(const Value& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, member] : value.get_ref<const Value::object_t&>()) {
      // Assignment by key overwrites, which is what lets the last duplicate win.
      out[key] = to_plain(member);
    }
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& element : value) {
      out.push_back(to_plain(element));
    }
    return out;
  }
  return nlohmann::json(value);
}

std::string describe(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    // The parser stores whole numbers without a minus sign as unsigned and negative ones as
    // signed, so each is read at its own full range.
    case Value::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Value::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Value::value_t::number_float:
      return fmt::format("floating point `{}`", format_float(value.get<double>()));
    case Value::value_t::string:
      return "string " + quote(value.get_ref<const std::string&>());
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    default:
      return "byte array";
  }
}

std::string invalid_type(const Value& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

std::string invalid_value(const Value& found, std::string_view expected) {
  return fmt::format("invalid value: {}, expected {}", describe(found), expected);
}

std::string missing_field(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}

std::string duplicate_field(std::string_view key) {
  return fmt::format("duplicate field `{}`", key);
}

Result<std::size_t> decode_variant(const Value& value, std::span<const std::string_view> names) {
  const Value* payload = nullptr;
  std::string_view name;
  if (value.is_string()) {
    name = value.get_ref<const std::string&>();
  } else if (value.is_object() && value.size() == 1) {
    // The size check guarantees this member exists. A key given twice counts as two members and is
    // refused below.
    const auto& member = value.get_ref<const Value::object_t&>().front();
    name = member.first;
    payload = &member.second;
  } else if (value.is_object()) {
    return Err{invalid_value(value, "map with a single key")};
  } else {
    return Err{invalid_type(value, "string or map")};
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != name) {
      continue;
    }
    // Checked only once the name matched, so an unknown name is reported as such even when it
    // carries a payload. {"a":null} reads like "a", while {"a":5} is an invalid type.
    if (payload != nullptr && !payload->is_null()) {
      return Err{invalid_type(*payload, "unit variant")};
    }
    return i;
  }
  return Err{fmt::format("unknown variant `{}`, expected {}", name, expected_variants(names))};
}

}  // namespace qv::json
