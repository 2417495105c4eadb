#pragma once
// A symbol image by name ("trash", "chevron.right"); the kit draws it (Kit/Symbols.h).
#include <QString>
#include <cstddef>

class Symbol {
 public:
  Symbol() = default;  // no symbol: draws nothing
  explicit Symbol(const char* name) : name_(QString::fromUtf8(name)) {}
  // A name held at run time (from a table of data); prefer the literal forms for fixed names.
  explicit Symbol(const QString& name) : name_(name) {}
  const QString& name() const { return name_; }
  bool isNull() const { return name_.isEmpty(); }
  // Whether the table maps this name to a glyph.
  bool known() const;
  friend bool operator==(const Symbol& a, const Symbol& b) { return a.name_ == b.name_; }

 private:
  QString name_;
};

inline Symbol operator""_sym(const char* name, std::size_t size) {
  return Symbol(QString::fromUtf8(name, static_cast<qsizetype>(size)));
}
