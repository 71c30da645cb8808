#pragma once

#include <string>

namespace velyra {

// One accepted line of the event-code catalogue.
class EventCodeEntry {
public:
    enum class Kind { Event = 0, SubCode = 1 };
    enum class ParamKind { None = 0, Int, Bool, Long, Table };
    enum class TriState { Yes, Unset, No };

    EventCodeEntry(Kind kind, std::string tableName, int code, std::string mnemonic,
                   ParamKind paramKind, bool column5, bool listed, std::string text,
                   std::string shortText, TriState column9, int style)
        : kind_(kind), tableName_(std::move(tableName)), code_(code),
          mnemonic_(std::move(mnemonic)), paramKind_(paramKind), column5_(column5),
          listed_(listed), text_(std::move(text)), shortText_(std::move(shortText)),
          column9_(column9), style_(style) {}

    Kind kind() const { return kind_; }
    bool isEvent() const { return kind_ == Kind::Event; }
    const std::string& tableName() const { return tableName_; }
    int code() const { return code_; }
    const std::string& mnemonic() const { return mnemonic_; }
    ParamKind paramKind() const { return paramKind_; }
    bool column5() const { return column5_; }
    bool listed() const { return listed_; }
    const std::string& text() const { return text_; }
    const std::string& shortText() const { return shortText_; }
    TriState column9() const { return column9_; }
    int style() const { return style_; }

private:
    Kind kind_;
    std::string tableName_;
    int code_;
    std::string mnemonic_;
    ParamKind paramKind_;
    bool column5_;
    bool listed_;
    std::string text_;
    std::string shortText_;
    TriState column9_;
    int style_;
};

} // namespace velyra
