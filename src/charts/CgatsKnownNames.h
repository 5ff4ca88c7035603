// The field names the CGATS repair filter knows, asked the one question the filter asks: does a
// text contain any of them anywhere? Built-in names and the names of a text's KEYWORD lines come
// in one at a time between the questions, and a hostile text may bring a hundred thousand of
// them, or a name of a megabyte, so neither a scan of the list per question nor a walk of the
// names per position will do.
//
// The names are held in groups of 1, 2, 4, ... names (like the digits of a binary counter), each
// an Aho-Corasick automaton. A question runs the text once through every group; a new name joins
// the group of one, and equal-sized groups merge. Every name is rebuilt into a larger group at
// most log2(n) times, so both adding and asking cost time near-linear in the bytes involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CgatsKnownNames
{
public:
    // Forgets every name.
    void clear();
    // An empty name is ignored: it would be "contained" in every text.
    void add(const std::string& name);
    // True when text contains one of the names anywhere in it.
    bool anyIn(const std::string& text) const;

private:
    struct Group
    {
        std::vector<std::string> names;
        // The automaton: a trie of the names, each node with its first child, next sibling and
        // byte, plus the failure link (the longest proper suffix of the node's path that is also
        // a path) and whether the path or one of its suffixes is a name.
        std::vector<uint32_t> firstChild, nextSibling, fail;
        std::vector<unsigned char> byte;
        std::vector<bool> match;

        void build();
        uint32_t child(uint32_t node, unsigned char c) const;
        bool anyIn(const std::string& text) const;
    };
    std::vector<Group> m_groups; // sizes strictly falling from the front
};
