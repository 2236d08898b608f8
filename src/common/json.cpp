#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "common/text.hpp"

namespace vaskel {

void append_json_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  out += text;
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// As nlohmann escapes valid UTF-8: the two-letter escapes where JSON has
// them, other control characters as \u00xx, everything else unchanged. The
// runs between escapes are copied whole: a playlist's answer is megabytes of
// text with hardly an escape in it.
void append_json_string(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) {
    out += OrderedJson(text).dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        constexpr std::string_view kHex = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
  }
  out.append(text.substr(run));
  out += '"';
}

namespace {

// Strings, integers, booleans and null as nlohmann writes them.
void write_scalar(std::string& out, const OrderedJson& value) {
  if (value.is_number_float()) {
    append_json_double(out, value.get<double>());
  } else if (value.is_string()) {
    append_json_string(out, value.get_ref<const std::string&>());
  } else {
    out += value.dump();
  }
}

void write_key(std::string& out, const std::string& key) {
  append_json_string(out, key);
  out += ':';
}

struct Frame {
  const OrderedJson* container;
  OrderedJson::const_iterator next;
  bool first = true;
};

}  // namespace

std::string compact_json(const OrderedJson& value) {
  std::string out;
  std::vector<Frame> open;
  const auto enter = [&](const OrderedJson& node) {
    if (node.is_object() || node.is_array()) {
      out += node.is_object() ? '{' : '[';
      open.push_back({&node, node.cbegin()});
    } else {
      write_scalar(out, node);
    }
  };
  enter(value);
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.next == frame.container->cend()) {
      out += frame.container->is_object() ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (!frame.first) out += ',';
    frame.first = false;
    const auto member = frame.next++;
    if (frame.container->is_object()) write_key(out, member.key());
    enter(*member);  // may grow `open`; `frame` is not used after this
  }
  return out;
}

}  // namespace vaskel
