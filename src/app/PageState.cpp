#include "app/PageState.h"

namespace velyra {

Page pageOf(PageState state) {
    switch (state) {
    case PageState::Home: return Page::Home;
    case PageState::Pad: return Page::Pad;
    case PageState::Aed: return Page::Aed;
    case PageState::Hxu: return Page::Hxu;
    case PageState::PadEvents:
    case PageState::AedEvents:
    case PageState::HxuEvents: return Page::EventList;
    case PageState::PadSettings: return Page::PadSettings;
    case PageState::AedSettings: return Page::AedSettings;
    case PageState::DiagnosticTests: return Page::Diagnostics;
    case PageState::SavedRecords: return Page::SavedRecords;
    }
    return Page::Home;
}

HeaderPicture headerOf(PageState state) {
    switch (state) {
    case PageState::Pad:
    case PageState::PadEvents:
    case PageState::PadSettings:
    case PageState::DiagnosticTests: return HeaderPicture::Pad;
    case PageState::Aed:
    case PageState::AedEvents:
    case PageState::AedSettings: return HeaderPicture::Aed;
    case PageState::Hxu:
    case PageState::HxuEvents: return HeaderPicture::Hxu;
    case PageState::Home:
    case PageState::SavedRecords: return HeaderPicture::Product;
    }
    return HeaderPicture::Product;
}

PageState backTargetOf(PageState state) {
    switch (state) {
    case PageState::PadEvents:
    case PageState::PadSettings: return PageState::Pad;
    case PageState::AedEvents:
    case PageState::AedSettings: return PageState::Aed;
    case PageState::HxuEvents: return PageState::Hxu;
    case PageState::DiagnosticTests: return PageState::PadSettings;
    case PageState::Home:
    case PageState::Pad:
    case PageState::Aed:
    case PageState::Hxu:
    case PageState::SavedRecords: return PageState::Home;
    }
    return PageState::Home;
}

} // namespace velyra
