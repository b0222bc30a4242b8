// The user's choices in the plug-in list: the order in which plug-ins are
// asked, which are switched off, and which are asked only for some
// extensions. Kept by the plug-in's file name (so a plug-in keeps them when
// its folder moves, and two copies of one file share them) under
//
//   HKCU\Software\Oskel\Tarnwick\Plugins
//       Order       REG_MULTI_SZ  file names, in the order they are asked
//       Off         REG_MULTI_SZ  file names of the plug-ins switched off
//   HKCU\Software\Oskel\Tarnwick\Plugins\Extensions
//       FILE NAME   REG_SZ        "*.tlg;*.tlg6"
//
// Plug-ins the order does not name come after those it names, in the order
// they are found; everything not named is on and asked for every file. What
// the registry holds is outside input: a value of the wrong kind or size is
// left out, and so is any name or list that is not one.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct PluginChoice {
    bool on = true;
    // An extension list in its normal form ("*.tlg;*.tlg6"); empty: every
    // file is offered to the plug-in, which tells by the content.
    std::string extensions;
    bool operator==(const PluginChoice&) const = default;
};

class PluginChoices {
public:
    static constexpr size_t kNotRanked = static_cast<size_t>(-1);

    // The file names of the order, as they were given.
    const std::vector<std::string>& Order() const { return order_; }
    // Names that are no plain file names (plain_file_name.h) of at most 255
    // bytes, and later copies of a name, are left out.
    void SetOrder(const std::vector<std::string>& fileNames);
    // Where the order names fileName, or kNotRanked.
    size_t Rank(const std::string& fileName) const;

    PluginChoice Of(const std::string& fileName) const;
    void Set(const std::string& fileName, const PluginChoice& choice);

    // From the registry (nothing there: no choices), and back: the values
    // are replaced whole. Whether the registry holds them.
    static PluginChoices Load();
    bool Save() const;

    bool operator==(const PluginChoices&) const = default;

private:
    static std::string Key(const std::string& fileName);

    std::vector<std::string> order_;
    std::map<std::string, size_t> rank_;
    // By Key: the name as given, and its choice; only choices other than
    // the default are kept.
    std::map<std::string, std::pair<std::string, PluginChoice>> choices_;
};

// An extension list as a user types it ("*.TLG; .tlg6") in its normal form
// ("*.tlg;*.tlg6"): each item "*." or "." and an extension of letters,
// digits, double-byte characters and "_-+!#$%&'()~." that neither begins
// nor ends with "."; letters in lower case, items once each, at most 255
// bytes in all. False, with normalized left alone, for any other text.
bool NormalizeExtensionList(std::string_view text, std::string* normalized);

// Whether name (a path, or a name inside an archive) ends with one of the
// list's extensions, letters compared without case; true for an empty list.
bool NameHasListedExtension(std::string_view name, std::string_view list);

}  // namespace core
