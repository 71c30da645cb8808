#include "events/EventItem.h"

#include "events/EventCatalogue.h"

namespace velyra {

const char kTimeOfDayTable[] = "tim13";
const char kUnknownSubEvent[] = "Unknown Sub Event";

namespace {
const std::string& labelOf(const EventCodeEntry& entry) {
    return entry.shortText().empty() ? entry.text() : entry.shortText();
}
} // namespace

EventItem EventItem::decode(const EventCatalogue& catalogue, const RawEvent& raw) {
    EventItem item;
    item.raw_ = raw;
    const EventCodeEntry* entry = catalogue.findEvent(raw.code);
    if (!entry) return item;

    item.mnemonic_ = entry->mnemonic();
    const EventCodeEntry* sub = nullptr;
    if (entry->paramKind() == EventCodeEntry::ParamKind::Table && entry->tableName() != kTimeOfDayTable) {
        sub = catalogue.findSubCode(entry->tableName(), raw.parameter);
        item.subMnemonic_ = sub ? sub->mnemonic() : kUnknownSubEvent;
    }
    item.label_ = labelOf(sub ? *sub : *entry);
    item.listed_ = entry->listed();
    item.style_ = entry->style();
    return item;
}

} // namespace velyra
