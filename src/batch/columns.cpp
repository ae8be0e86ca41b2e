// Tables for alembra-batch: records, fields and rows of CSV and TSV.
#include "batch/columns.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

#include "io/lines.hpp"

namespace alembra::batch::columns {

namespace {

constexpr std::string_view utf8_bom = "\xef\xbb\xbf";

char separator(format how) { return how == format::csv ? ',' : '\t'; }

// The end of the CSV field that starts at from: the index of its separator,
// or the text's size. A quoted field is unquoted into value (which is then
// in scratch or in the text); an unquoted one is the text as it stands.
std::size_t csv_field(std::string_view text, std::size_t from, std::string_view& value,
                      std::string& scratch) {
    if (from == text.size() || text[from] != '"') {
        std::size_t end = text.find(',', from);
        if (end == std::string_view::npos) end = text.size();
        value = text.substr(from, end - from);
        return end;
    }
    // A quoted field: up to its closing quote, "" standing for one quote.
    std::size_t i = from + 1;
    std::size_t close = text.find('"', i);
    if (close == std::string_view::npos) {  // not closed: the rest of the record
        value = text.substr(i);
        return text.size();
    }
    if (close + 1 == text.size() || text[close + 1] == ',') {  // the common case: no ""
        value = text.substr(i, close - i);
        return close + 1;
    }
    scratch.clear();
    for (;;) {
        if (close == std::string_view::npos) {  // not closed
            scratch.append(text.substr(i));
            i = text.size();
            break;
        }
        scratch.append(text.substr(i, close - i));
        if (close + 1 < text.size() && text[close + 1] == '"') {  // "" inside: one quote
            scratch += '"';
            i = close + 2;
            close = text.find('"', i);
            continue;
        }
        i = close + 1;  // closed; what stands before the separator is kept
        break;
    }
    std::size_t end = text.find(',', i);
    if (end == std::string_view::npos) end = text.size();
    scratch.append(text.substr(i, end - i));
    value = scratch;
    return end;
}

bool needs_csv_quotes(std::string_view value) {
    for (char c : value) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

bool needs_tsv_escapes(std::string_view value) {
    for (char c : value) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\\') return true;
    }
    return false;
}

void append_value(std::string& out, format how, std::string_view value) {
    out += separator(how);
    if (how == format::csv) {
        if (!needs_csv_quotes(value)) {
            out.append(value);
            return;
        }
        out += '"';
        for (char c : value) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
        return;
    }
    if (!needs_tsv_escapes(value)) {
        out.append(value);
        return;
    }
    for (char c : value) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

bool ends_inside_quotes(std::string_view text, bool inside) {
    bool field_start = !inside;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inside) {
            if (c != '"') continue;
            if (i + 1 < text.size() && text[i + 1] == '"') {
                ++i;  // "" is a quote within the field
            } else {
                inside = false;
            }
        } else if (c == ',') {
            field_start = true;
        } else {
            inside = c == '"' && field_start;
            field_start = false;
        }
    }
    return inside;
}

record_reader::record_reader(line_source lines, format how) : lines_(std::move(lines)), how_(how) {}

std::optional<io::input_line> record_reader::next_line() {
    if (put_back_at_ == put_back_.size()) return lines_();
    // The put-back text ends with a line break after every line.
    const std::size_t end = put_back_.find('\n', put_back_at_);
    held_.assign(put_back_, put_back_at_, end - put_back_at_);
    put_back_at_ = end + 1;
    if (put_back_at_ == put_back_.size()) {
        put_back_.clear();
        put_back_at_ = 0;
    }
    return io::input_line{held_};
}

std::optional<record> record_reader::next() {
    std::optional<io::input_line> line = next_line();
    if (!line) return std::nullopt;
    if (first_) {
        first_ = false;
        if (line->text.starts_with(utf8_bom)) {
            bom_ = utf8_bom;
            line->text.remove_prefix(utf8_bom.size());
        }
    }
    if (line->too_long) return record{{}, true, false};
    // Most records are one line with no quote at all.
    if (how_ == format::tsv || line->text.find('"') == std::string_view::npos ||
        !ends_inside_quotes(line->text, false)) {
        return record{line->text};
    }
    // A quoted field goes on over the line break: join lines until it ends.
    joined_.assign(line->text);
    bool inside = true;
    while (inside) {
        std::optional<io::input_line> more = next_line();
        if (!more) {
            // The quote never closed: the line that opened it is a record
            // of its own, and the lines after it are read again.
            const std::size_t first_break = joined_.find('\n');
            if (first_break == std::string::npos) return record{joined_, false, true};
            std::string rest = joined_.substr(first_break + 1);
            rest += '\n';
            rest.append(put_back_, put_back_at_);
            put_back_ = std::move(rest);
            put_back_at_ = 0;
            joined_.resize(first_break);
            return record{joined_, false, true};
        }
        if (more->too_long) {
            // A line of the field could not be held: so cannot the record.
            joined_.clear();
            return record{{}, true, false};
        }
        inside = ends_inside_quotes(more->text, true);
        joined_ += '\n';
        joined_.append(more->text);
    }
    return record{joined_};
}

row_reader::row_reader(io::line_reader& lines, format how, std::size_t longest,
                       std::function<void()> before_alone)
    : lines_(lines),
      how_(how),
      longest_(longest),
      before_alone_(std::move(before_alone)),
      records_(
          [this]() -> std::optional<io::input_line> {
              if (std::optional<std::string_view> line = io::next_line(pending_)) {
                  return io::input_line{*line};
              }
              return lines_.read_line();
          },
          how) {}

std::optional<row_reader::rows> row_reader::next() {
    // The first record on its own, for its byte order mark; and the lines
    // that an unclosed quote had taken in, read again.
    if (!first_ && !records_.rereading()) {
        if (pending_.empty()) {
            if (std::optional<std::string_view> run = lines_.read_lines(longest_)) {
                pending_ = *run;
            } else if (before_alone_) {
                before_alone_();
            }
        }
        std::size_t quote_free = pending_.size();
        if (how_ == format::csv) {
            if (const std::size_t quote = pending_.find('"'); quote != std::string_view::npos) {
                const std::size_t feed = pending_.rfind('\n', quote);
                quote_free = feed == std::string_view::npos ? 0 : feed + 1;
            }
        }
        if (quote_free > 0) {
            const std::string_view run = pending_.substr(0, quote_free);
            pending_.remove_prefix(quote_free);
            return rows{run, std::nullopt};
        }
    }
    first_ = false;
    std::optional<record> one = records_.next();
    if (!one) return std::nullopt;
    return rows{{}, std::move(one)};
}

std::optional<std::string_view> field_at(std::string_view text, format how, std::size_t index,
                                         std::string& scratch) {
    std::size_t from = 0;
    if (how == format::tsv) {
        for (std::size_t i = 0; i < index; ++i) {
            const std::size_t tab = text.find('\t', from);
            if (tab == std::string_view::npos) return std::nullopt;
            from = tab + 1;
        }
        return text.substr(from, text.find('\t', from) - from);
    }
    std::string_view value;
    for (std::size_t i = 0;; ++i) {
        const std::size_t end = csv_field(text, from, value, scratch);
        if (i == index) return value;
        if (end == text.size()) return std::nullopt;
        from = end + 1;
    }
}

std::size_t field_count(std::string_view text, format how, std::size_t most) {
    // Without quotes, a field ends at each separator.
    if (how == format::tsv || text.find('"') == std::string_view::npos) {
        const char* at = text.data();
        const char* const end = at + text.size();
        std::size_t count = 1;
        for (; count < most && at != end; ++count) {
            at = static_cast<const char*>(
                std::memchr(at, separator(how), static_cast<std::size_t>(end - at)));
            if (at == nullptr) break;
            ++at;
        }
        return count;
    }
    std::string scratch;
    std::string_view value;
    std::size_t count = 1;
    for (std::size_t from = 0; count < most; ++count) {
        const std::size_t end = csv_field(text, from, value, scratch);
        if (end == text.size()) break;
        from = end + 1;
    }
    return count;
}

std::vector<std::string> fields(std::string_view text, format how) {
    std::vector<std::string> all;
    std::string scratch;
    for (std::size_t i = 0;; ++i) {
        std::optional<std::string_view> f = field_at(text, how, i, scratch);
        if (!f) break;
        all.emplace_back(*f);
    }
    return all;
}

void append_row(std::string& out, std::string_view text, format how, const answer_columns& a) {
    out.append(text);
    // A weight is digits, a point, a sign and an exponent; a formula in the
    // console's spelling symbols, counts, spaces and parentheses: neither
    // needs quotes or escapes.
    out += separator(how);
    out.append(a.weight);
    out += separator(how);
    out.append(a.formula);
    append_value(out, how, a.compound_name);
    append_value(out, how, a.error);
    out += '\n';
}

void append_empty_fields(std::string& out, format how, std::size_t have, std::size_t count) {
    if (count > have) out.append(count - have, separator(how));
}

chosen_column choose_column(std::string_view name, const std::vector<std::string>* header) {
    if (name.empty()) {
        if (header == nullptr) return {0, {}};
        for (std::size_t i = 0; i < header->size(); ++i) {
            if ((*header)[i] == "formula") return {i, {}};
        }
        return {std::nullopt, "no column is headed \"formula\"; name one with --column"};
    }
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error == std::errc() && end == name.data() + name.size()) {
        if (number == 0) return {std::nullopt, "--column 0: columns are counted from 1"};
        if (header != nullptr && number > header->size()) {
            return {std::nullopt, "--column " + std::string(name) + ": the header has " +
                                      std::to_string(header->size()) + " columns"};
        }
        return {number - 1, {}};
    }
    if (header == nullptr) {
        return {std::nullopt, "--column " + std::string(name) +
                                  ": with --no-header a column is named by its number"};
    }
    for (std::size_t i = 0; i < header->size(); ++i) {
        if ((*header)[i] == name) return {i, {}};
    }
    return {std::nullopt, "no column is headed \"" + std::string(name) + "\""};
}

}  // namespace alembra::batch::columns
