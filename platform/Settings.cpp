/*
 * Holds flags and texts in two separate maps for as long as the object lives. A name set as a flag
 * stays absent as a text, and one name can hold both. Setting a name again replaces its value.
 */
#include "Settings.h"

#include <map>
#include <string>

namespace qm {

namespace {

class MemorySettings final : public ISettings {
  public:
    std::optional<bool> Flag(std::string_view name) const override {
        // The map compares std::string keys only, so the view is copied first; find adds no entry.
        const auto it = m_flags.find(std::string(name));
        if (it == m_flags.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::u16string> Text(std::string_view name) const override {
        const auto it = m_texts.find(std::string(name));
        if (it == m_texts.end()) return std::nullopt;
        return it->second;
    }
    void SetFlag(std::string_view name, bool value) override { m_flags[std::string(name)] = value; }
    void SetText(std::string_view name, const std::u16string& value) override {
        m_texts[std::string(name)] = value;
    }

  private:
    std::map<std::string, bool> m_flags;
    std::map<std::string, std::u16string> m_texts;
};

}  // namespace

std::shared_ptr<ISettings> MakeMemorySettings() {
    return std::make_shared<MemorySettings>();
}

}  // namespace qm
