/*
 * Substring search over a growing set of names. Adding starts a group with the new name, takes in
 * the groups at the back that are no larger, and builds the result once; asking feeds the text
 * byte by byte to one group after another until one reports a hit. A group must be built before it
 * is asked, since its root node and failure links come from the build.
 */
#include "CgatsKnownNames.h"

#include <algorithm>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kRoot = 0;

} // namespace

void CgatsKnownNames::clear() { m_groups.clear(); }

void CgatsKnownNames::add(const std::string& name)
{
    if (name.empty()) return;
    Group group;
    group.names.push_back(name);
    // With groups of 4, 2 and 1 names, a new name takes in the 1, the 2 and the 4, and one group
    // of 8 is built. Sizes are compared before duplicates are dropped, so the group left at the
    // back stays larger than the new one.
    while (!m_groups.empty() && m_groups.back().names.size() <= group.names.size()) {
        std::vector<std::string>& smaller = m_groups.back().names;
        group.names.insert(group.names.end(), std::make_move_iterator(smaller.begin()),
                           std::make_move_iterator(smaller.end()));
        m_groups.pop_back();
    }
    group.build();
    m_groups.push_back(std::move(group));
}

bool CgatsKnownNames::anyIn(const std::string& text) const
{
    return std::any_of(m_groups.begin(), m_groups.end(), [&text](const Group& g) { return g.anyIn(text); });
}

uint32_t CgatsKnownNames::Group::child(uint32_t node, unsigned char c) const
{
    for (uint32_t x = firstChild[node]; x != kNone; x = nextSibling[x])
        if (byte[x] == c) return x;
    return kNone;
}

void CgatsKnownNames::Group::build()
{
    // The trie below needs names with a common prefix next to each other. Without duplicates, each
    // name adds at least one node.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    size_t total = 1;
    for (const std::string& n : names) total += n.size();
    firstChild.assign(1, kNone);
    nextSibling.assign(1, kNone);
    byte.assign(1, 0);
    match.assign(1, false);
    firstChild.reserve(total);
    nextSibling.reserve(total);
    byte.reserve(total);
    match.reserve(total);

    // The trie from the sorted names: a name shares the path of its common prefix with the name
    // before it, and its new nodes come after every earlier child of the same parent.
    std::vector<uint32_t> path{kRoot}; // path[d]: the node at depth d of the previous name
    const std::string* previous = nullptr;
    for (const std::string& name : names) {
        size_t common = 0;
        if (previous)
            while (common < previous->size() && common < name.size() && (*previous)[common] == name[common]) ++common;
        // After "ab", the name "ac" has common = 1 and gets one node, the next sibling of b. After
        // "ab", the name "abc" finds no path entry at depth 3, so its node becomes the first child
        // of b.
        for (size_t d = common + 1; d <= name.size(); ++d) {
            const uint32_t node = uint32_t(byte.size());
            firstChild.push_back(kNone);
            nextSibling.push_back(kNone);
            byte.push_back(static_cast<unsigned char>(name[d - 1]));
            match.push_back(false);
            const uint32_t parent = path[d - 1];
            // The previous name went on below the parent: its node there is the parent's last child.
            if (d == common + 1 && path.size() > d)
                nextSibling[path[d]] = node;
            else
                firstChild[parent] = node;
            if (path.size() > d)
                path[d] = node;
            else
                path.push_back(node);
        }
        // Drops the deeper nodes of a longer previous name; a later name would otherwise be linked
        // as sibling to a node under another parent.
        path.resize(name.size() + 1);
        match[path[name.size()]] = true;
        previous = &name;
    }

    // Failure links breadth first, so that every shorter suffix has its link already.
    fail.assign(byte.size(), kRoot);
    std::vector<uint32_t> queue;
    queue.reserve(byte.size());
    // Depth-one nodes keep the root as their failure link; the search below would find the node
    // itself.
    for (uint32_t x = firstChild[kRoot]; x != kNone; x = nextSibling[x]) queue.push_back(x);
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t u = queue[head];
        for (uint32_t v = firstChild[u]; v != kNone; v = nextSibling[v]) {
            uint32_t f = fail[u];
            uint32_t g = child(f, byte[v]);
            while (g == kNone && f != kRoot) {
                f = fail[f];
                g = child(f, byte[v]);
            }
            fail[v] = g == kNone ? kRoot : g;
            // With the names "abc" and "b", the node for "ab" falls back to "b" and so counts as a
            // match too.
            if (match[fail[v]]) match[v] = true;
            queue.push_back(v);
        }
    }
}

bool CgatsKnownNames::Group::anyIn(const std::string& text) const
{
    uint32_t state = kRoot;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        uint32_t next = child(state, c);
        // Each fallback shortens the matched path, and a byte lengthens it by at most one, so
        // fallbacks never outnumber the bytes read.
        while (next == kNone && state != kRoot) {
            state = fail[state];
            next = child(state, c);
        }
        state = next == kNone ? kRoot : next;
        if (match[state]) return true;
    }
    return false;
}
