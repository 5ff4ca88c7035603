// The lines of a text as the CGATS repair filter edits them: read and changed by index, with
// lines inserted anywhere above the line being worked on. A plain vector moves every later line
// on each insertion, which makes a text of many small blocks or many undeclared names quadratic.
//
// Here each line of the original text keeps the lines inserted just before it in a list of its
// own (appended lines go to a list after the last), and a Fenwick tree over the lines' group sizes turns an index into (line, place in the
// group) and back in logarithmic time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CgatsLineList
{
public:
    CgatsLineList() = default;
    explicit CgatsLineList(std::vector<std::string> lines);

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // index < size()
    std::string& operator[](size_t index);
    // Makes text the line at index (at most size(): then it is appended).
    void insert(size_t index, std::string text);
    // Every line followed by one line feed.
    std::string joined() const;

private:
    // The lines inserted before one line of the original text, as a gap buffer: in order up to
    // the gap, and reversed after it. Insertions come at one place over and over (a run of
    // declarations above a format line), which a gap at that place takes in constant time.
    struct Inserted
    {
        std::vector<std::string> head;
        std::vector<std::string> tailReversed;

        size_t size() const { return head.size() + tailReversed.size(); }
        std::string& operator[](size_t i);
        void insert(size_t place, std::string text);
        template <class F> void forEach(F f) const
        {
            for (const std::string& line : head) f(line);
            for (auto it = tailReversed.rbegin(); it != tailReversed.rend(); ++it) f(*it);
        }
    };
    struct Group
    {
        std::unique_ptr<Inserted> before; // lines inserted before this one; null while none
        std::string line;
    };
    // The group holding index, and the place in it (the group's own line is the last place).
    size_t locate(size_t index, size_t& place) const;

    std::vector<Group> m_groups;
    std::vector<int64_t> m_tree;           // Fenwick tree of the group sizes, 1-based
    Inserted m_tail;                       // lines appended after the last group
    size_t m_size = 0;
};
