/*
 * Turns CSV and JSON Lines files into converted table rows, and rows back into files. Reading
 * loads the file into one string and walks it by byte position, which also feeds the progress
 * callback. A problem is appended to the shared errors list with its file and line, and reading
 * goes on. A row without problems goes to the row callback as soon as it is parsed, so rows may
 * already have been delivered when a later error turns up. Writing puts the columns in table
 * order.
 */
#include "tools/catalogue/table_file.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace zelvo {
namespace {

// Binary mode keeps CRLF and byte offsets as they are in the file.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A careful RFC 4180 reader: quoted fields may hold commas, doubled quotes
// and line breaks; lines end with CRLF or LF.
class CsvReader {
 public:
  CsvReader(std::string_view text, std::string file, std::vector<RowError>& errors)
      : text_(text), file_(std::move(file)), errors_(errors) {
    // Skips the byte order mark, which would otherwise become part of the first column's name.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }

  size_t position() const { return pos_; }

  // The next record and the line it starts on; nothing at the end. A record
  // that cannot be read is reported and skipped.
  std::optional<std::pair<uint64_t, std::vector<std::string>>> Next() {
    while (pos_ < text_.size()) {
      // Blank lines carry no record.
      if (text_[pos_] == '\n' || text_.substr(pos_, 2) == "\r\n") {
        pos_ += text_[pos_] == '\n' ? 1 : 2;
        ++line_;
        continue;
      }
      // Remembers the first line, since a quoted field with line breaks moves line_ on. If
      // ReadRecord fails, the error is already recorded and the loop tries again from the
      // following line.
      const uint64_t start = line_;
      std::vector<std::string> fields;
      if (ReadRecord(fields)) return std::make_pair(start, std::move(fields));
    }
    return std::nullopt;
  }

 private:
  // Reads one record from pos_ and leaves pos_ after its line ending. Each pass of the outer loop
  // takes one field; a comma asks for another pass, so "a," at the end of the text gives two
  // fields, the second empty.
  bool ReadRecord(std::vector<std::string>& fields) {
    const uint64_t start = line_;
    for (;;) {
      std::string field;
      if (pos_ < text_.size() && text_[pos_] == '"') {
        ++pos_;
        for (;;) {
          if (pos_ >= text_.size()) return Fail(start, "a quoted field is not closed");
          const char c = text_[pos_++];
          if (c == '"') {
            // A doubled quote stands for one quote: "a""b" gives a"b. A single quote closes the
            // field.
            if (pos_ < text_.size() && text_[pos_] == '"') {
              field += '"';
              ++pos_;
              continue;
            }
            break;
          }
          // Line breaks inside quotes belong to the field but still count, so that later errors
          // name the right line.
          if (c == '\n') ++line_;
          field += c;
        }
        // After the closing quote only a comma, a line ending or the end of the text may follow.
        if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
            text_.substr(pos_, 2) != "\r\n") {
          return Fail(start, "text after the closing quote of a field");
        }
      } else {
        // A carriage return ends the field only when a newline follows; a lone one is kept as
        // data.
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
               text_.substr(pos_, 2) != "\r\n") {
          if (text_[pos_] == '"') return Fail(start, "a quote inside an unquoted field");
          field += text_[pos_++];
        }
      }
      fields.push_back(std::move(field));
      // The last record needs no line ending.
      if (pos_ >= text_.size()) return true;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      pos_ += text_[pos_] == '\n' ? 1 : 2;
      ++line_;
      return true;
    }
  }

  // Reports the record and skips to the end of its line.
  bool Fail(uint64_t line, std::string why) {
    // The line reported is the one where the record starts, while skipping begins at pos_, where
    // reading stopped. For a quoted field that is not closed, this is the end of the text.
    errors_.push_back({file_, line, "", std::move(why)});
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    if (pos_ < text_.size()) ++pos_;
    ++line_;
    return false;
  }

  // A view, so the text must outlive the reader.
  std::string_view text_;
  std::string file_;
  std::vector<RowError>& errors_;
  size_t pos_ = 0;
  uint64_t line_ = 1;
};

// Columns that a row must give but the header (or object) leaves out.
void RequireColumns(const CatalogueTable& table, const std::set<std::string_view>& given,
                    const std::string& file, uint64_t line, std::vector<RowError>& errors) {
  // A column that is present with a bad value counts as given and is not reported here as missing
  // too.
  for (const CatalogueColumn& c : table.columns) {
    if (c.required && !given.contains(c.name)) {
      errors.push_back({file, line, std::string(c.name), "missing (the column is required)"});
    }
  }
}

// Takes the first record as the header and matches later fields to columns by position. Problems
// in the header are recorded but do not stop the rows from being read and passed on, so the caller
// has to look at errors as well as at the rows received.
void ReadCsv(const std::string& text, const std::string& file, const CatalogueTable& table,
             const std::function<void(TableRow)>& row, std::vector<RowError>& errors,
             const std::function<void(uint64_t)>& progress) {
  CsvReader reader(text, file, errors);
  const auto header = reader.Next();
  if (!header) return errors.push_back({file, 0, "", "the file is empty (no header line)"});
  std::vector<const CatalogueColumn*> columns;
  std::set<std::string_view> given;
  for (const std::string& name : header->second) {
    const CatalogueColumn* column = table.Find(name);
    if (!column) {
      errors.push_back({file, header->first, name,
                        "not a column of table " + std::string(table.name)});
    } else if (!given.insert(column->name).second) {
      errors.push_back({file, header->first, name, "named twice"});
    }
    // An unknown name keeps its place as a null pointer, so that the fields after it still line up
    // with their columns; the row loop skips such places.
    columns.push_back(column);
  }
  RequireColumns(table, given, file, header->first, errors);
  uint64_t rows = 0;
  while (auto record = reader.Next()) {
    if (++rows % 1024 == 0) progress(reader.position());
    const auto& [line, fields] = *record;
    // With a wrong count, fields could not be matched to columns by position, so the row is
    // dropped before conversion.
    if (fields.size() != columns.size()) {
      errors.push_back({file, line, "",
                        std::to_string(fields.size()) + " fields where the header names " +
                            std::to_string(columns.size())});
      continue;
    }
    TableRow parsed{line, {}};
    bool good = true;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (!columns[i]) continue;
      FieldValue value = ParseField(*columns[i], fields[i]);
      // ParseField's result holds either a string, which is the reason for refusal, or the
      // converted Variant. The loop goes on after a refusal so that one pass reports the other bad
      // fields of the row too.
      if (auto* why = std::get_if<std::string>(&value)) {
        errors.push_back({file, line, std::string(columns[i]->name), *why});
        good = false;
      } else {
        parsed.fields.emplace_back(columns[i], std::get<Variant>(std::move(value)));
      }
    }
    if (good) row(std::move(parsed));
  }
  // Reports the full size, because the calls in the loop come only at every 1024th record.
  progress(text.size());
}

// Converts one JSON value, or returns a string saying why it does not fit. Strings take the same
// ParseField path as CSV fields. A whole number fits integer and number columns, but a float fits
// only a number column: 3.0 is refused for an integer column. Booleans, arrays and objects fall
// through to the final message.
FieldValue JsonField(const CatalogueColumn& column, const nlohmann::json& value) {
  if (value.is_null()) {
    if (column.required) return std::string("must have a value");
    return Variant::Null();
  }
  if (value.is_string()) return ParseField(column, value.get<std::string>());
  if (value.is_number_integer() &&
      (column.type == ColumnType::kInteger || column.type == ColumnType::kNumber)) {
    return Variant(value.get<int64_t>());
  }
  if (value.is_number_float() && column.type == ColumnType::kNumber) {
    return Variant(value.get<double>());
  }
  return "a JSON " + std::string(value.type_name()) + " does not fit this column";
}

// Parses one object per line. The counter also advances over blank and faulty lines, so the
// reported numbers match the file.
void ReadJsonLines(const std::string& text, const std::string& file, const CatalogueTable& table,
                   const std::function<void(TableRow)>& row, std::vector<RowError>& errors,
                   const std::function<void(uint64_t)>& progress) {
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  for (uint64_t line = 1; pos < text.size(); ++line) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view source(text.data() + pos, end - pos);
    // Moves on before parsing, so that each continue below starts at the next line.
    pos = end + 1;
    if (line % 1024 == 0) progress(pos);
    if (!source.empty() && source.back() == '\r') source.remove_suffix(1);
    if (source.find_first_not_of(" \t") == std::string_view::npos) continue;
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(source);
    } catch (const nlohmann::json::parse_error& e) {
      errors.push_back({file, line, "", std::string("not JSON: ") + e.what()});
      continue;
    }
    if (!object.is_object()) {
      errors.push_back({file, line, "", "not a JSON object"});
      continue;
    }
    TableRow parsed{line, {}};
    std::set<std::string_view> given;
    bool good = true;
    for (const auto& [key, value] : object.items()) {
      const CatalogueColumn* column = table.Find(key);
      if (!column) {
        errors.push_back({file, line, key, "not a column of table " + std::string(table.name)});
        good = false;
        continue;
      }
      // Recorded before conversion, so that a bad value is not also reported as missing.
      given.insert(column->name);
      FieldValue field = JsonField(*column, value);
      if (auto* why = std::get_if<std::string>(&field)) {
        errors.push_back({file, line, key, *why});
        good = false;
      } else {
        parsed.fields.emplace_back(column, std::get<Variant>(std::move(field)));
      }
    }
    // RequireColumns returns nothing; a longer error list is the sign that it found a gap.
    const size_t before = errors.size();
    RequireColumns(table, given, file, line, errors);
    if (good && errors.size() == before) row(std::move(parsed));
  }
  progress(text.size());
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". CsvReader undoes this.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Empty and null values both become JSON null, which JsonField reads back as Variant::Null() for
// columns that are not required. Kinds without a case of their own are written as their FieldText.
nlohmann::json JsonValue(const Variant& value) {
  switch (value.kind()) {
    case Variant::Kind::kEmpty:
    case Variant::Kind::kNull:
      return nullptr;
    case Variant::Kind::kInteger:
      return value.whole();
    case Variant::Kind::kDouble:
      return value.number();
    default:
      return FieldText(value);
  }
}

}  // namespace

std::string RowError::Text() const {
  std::string text = file;
  if (line > 0) text += ":" + std::to_string(line);
  text += ": ";
  if (!column.empty()) text += column + ": ";
  return text + why;
}

std::optional<TableFileName> ParseTableFileName(const std::filesystem::path& file) {
  const CatalogueTable* table = FindCatalogueTable(file.stem().string());
  if (!table) return std::nullopt;
  // The extension is compared exactly, so ".CSV" is not accepted.
  if (file.extension() == ".csv") return TableFileName{table, TableFormat::kCsv};
  if (file.extension() == ".jsonl") return TableFileName{table, TableFormat::kJsonLines};
  return std::nullopt;
}

void ReadTableFile(const std::filesystem::path& file, const TableFileName& kind,
                   const std::function<void(TableRow)>& row, std::vector<RowError>& errors,
                   const std::function<void(uint64_t)>& progress) {
  const std::string text = Slurp(file);
  if (kind.format == TableFormat::kCsv) {
    ReadCsv(text, file.string(), *kind.table, row, errors, progress);
  } else {
    ReadJsonLines(text, file.string(), *kind.table, row, errors, progress);
  }
}

// Replaces whatever the file held. A row may have no more values than the table has columns,
// because names are looked up by the value's index.
void WriteTableFile(const std::filesystem::path& file, const TableFileName& kind,
                    const std::vector<std::vector<Variant>>& rows) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  const auto columns = kind.table->columns;
  if (kind.format == TableFormat::kCsv) {
    for (size_t i = 0; i < columns.size(); ++i) out << (i ? "," : "") << columns[i].name;
    out << "\r\n";
    for (const auto& row : rows) {
      for (size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << CsvField(FieldText(row[i]));
      out << "\r\n";
    }
  } else {
    for (const auto& row : rows) {
      // The ordered kind of object keeps the table's column order; the plain one would sort the
      // keys.
      nlohmann::ordered_json object;
      for (size_t i = 0; i < row.size(); ++i) object[std::string(columns[i].name)] = JsonValue(row[i]);
      // An indent of -1 keeps the object on one line, as the format needs. Bytes that are not
      // valid UTF-8 are replaced instead of making dump throw.
      out << object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    }
  }
  // Flushing brings out write errors still held back by buffering, such as a full disk, while they
  // can still be thrown.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace zelvo
