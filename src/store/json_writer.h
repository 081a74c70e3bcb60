#pragma once
// A small JSON writer with the layout of the program's files: two-space indent,
// one key per line, floats in the shortest text that reads back. The same calls
// give the compact form (no white space at all) for comparisons.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

// Shortest text that reads back to the same value, always with a point or an
// exponent ("14080.0", "0.25", "1e-7"); "null" for a value JSON cannot hold.
std::string json_number(double v);
std::string json_number(float v);
// A JSON string literal; control characters escaped, other text as UTF-8.
std::string json_string(std::string_view s);

class JsonWriter {
public:
    explicit JsonWriter(bool indented) : indented_(indented) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view k);

    void value(std::string_view s);
    void value(const char* s) { value(std::string_view(s)); }
    void value(bool b);
    void value(std::uint64_t n);
    void value(double v);
    void value(float v);
    void null();

    std::string take() { return std::move(out_); }

private:
    void before_value();
    void close(char c);

    bool indented_;
    bool after_key_ = false;
    std::vector<std::size_t> counts_; // members written per open container
    std::string out_;
};

} // namespace zeb
