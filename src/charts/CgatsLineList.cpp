/*
 * Keeps the original lines in fixed groups, so an insertion touches only the buffer before one
 * line, or the tail, and the tree counts above it. Access by index goes through locate(), which
 * descends the tree; the tail is not counted there.
 */
#include "CgatsLineList.h"

CgatsLineList::CgatsLineList(std::vector<std::string> lines) : m_groups(lines.size()), m_tree(lines.size() + 1, 0)
{
    for (size_t g = 0; g < lines.size(); ++g) m_groups[g].line = std::move(lines[g]);
    // Every group starts with its own line: the tree of all ones, built in linear time.
    for (size_t i = 1; i <= m_groups.size(); ++i) {
        m_tree[i] += 1;
        // Adds the lowest set bit: node 6 passes its sum to node 8. Contributors have smaller
        // indices, so a node's sum is complete when its turn comes.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= m_groups.size()) m_tree[parent] += m_tree[i];
    }
    m_size = m_groups.size();
}

size_t CgatsLineList::locate(size_t index, size_t& place) const
{
    // The largest group count whose lines all lie before index.
    size_t g = 0;
    size_t rest = index;
    size_t step = 1;
    while (step * 2 <= m_groups.size()) step *= 2;
    for (; step > 0; step /= 2) {
        // Group sizes 1, 3, 1 and index 4: node 2 holds 4, so g = 2 and rest = 0; node 3 holds 1,
        // which is too many, giving group 2, place 0.
        if (g + step <= m_groups.size() && size_t(m_tree[g + step]) <= rest) {
            g += step;
            rest -= size_t(m_tree[g]);
        }
    }
    place = rest;
    return g; // m_groups.size(): in the tail
}

std::string& CgatsLineList::Inserted::operator[](size_t i)
{
    return i < head.size() ? head[i] : tailReversed[tailReversed.size() - 1 - (i - head.size())];
}

void CgatsLineList::Inserted::insert(size_t place, std::string text)
{
    // Moves the gap to place; at most one of the two loops runs.
    while (head.size() > place) {
        tailReversed.push_back(std::move(head.back()));
        head.pop_back();
    }
    while (head.size() < place) {
        head.push_back(std::move(tailReversed.back()));
        tailReversed.pop_back();
    }
    head.push_back(std::move(text));
}

std::string& CgatsLineList::operator[](size_t index)
{
    size_t place;
    const size_t g = locate(index, place);
    if (g == m_groups.size()) return m_tail[place];
    Group& group = m_groups[g];
    const size_t before = group.before ? group.before->size() : 0;
    return place < before ? (*group.before)[place] : group.line;
}

void CgatsLineList::insert(size_t index, std::string text)
{
    size_t place = 0;
    const size_t g = index >= m_size ? m_groups.size() : locate(index, place);
    if (g == m_groups.size()) {
        m_tail.insert(index >= m_size ? m_tail.size() : place, std::move(text));
    } else {
        Group& group = m_groups[g];
        if (!group.before) group.before.reset(new Inserted);
        group.before->insert(place, std::move(text));
        // Group g is tree node g + 1. Tail insertions skip this, so what locate() has left after
        // all groups is the place in the tail.
        for (size_t i = g + 1; i <= m_groups.size(); i += i & (~i + 1)) ++m_tree[i];
    }
    ++m_size;
}

std::string CgatsLineList::joined() const
{
    std::string out;
    auto add = [&out](const std::string& line) {
        out += line;
        out += '\n';
    };
    for (const Group& group : m_groups) {
        if (group.before) group.before->forEach(add);
        add(group.line);
    }
    m_tail.forEach(add);
    return out;
}
