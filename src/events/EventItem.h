#pragma once

#include "events/RawEvent.h"

#include <string>

namespace velyra {

class EventCatalogue;

// A raw event decoded through the catalogue.
class EventItem {
public:
    static EventItem decode(const EventCatalogue& catalogue, const RawEvent& raw);

    int code() const { return raw_.code; }
    int32_t parameter() const { return raw_.parameter; }
    int32_t time() const { return raw_.time; }
    const RawEvent& raw() const { return raw_; }
    const std::string& mnemonic() const { return mnemonic_; }
    const std::string& subMnemonic() const { return subMnemonic_; }
    const std::string& label() const { return label_; }
    bool listed() const { return listed_; }
    int style() const { return style_; }

    void setListed(bool listed) { listed_ = listed; }
    void setLabel(const std::string& label) { label_ = label; }
    // Marker strips place events by their offset within a row.
    void setTime(int32_t time) { raw_.time = time; }

private:
    RawEvent raw_;
    std::string mnemonic_;
    std::string subMnemonic_;
    std::string label_;
    bool listed_ = false;
    int style_ = 0;
};

// The table whose parameter is a time of day, not a sub-code.
extern const char kTimeOfDayTable[];
extern const char kUnknownSubEvent[];

} // namespace velyra
