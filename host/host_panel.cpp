// The panel service calls, one line each. The host writes its table into ImportTable before it
// calls anything of the module, so the table is not checked here.
#include "host/host_panel.h"

namespace {
PANELS& Panels() { return *ImportTable.PANELSentry.fnptr; }
} // namespace

namespace HostPanel {

SINT32 is_panel_window_visible_ident(UINT32 ident) { return Panels().is_panel_window_visible_ident(ident); }
void element_list_query(PELEMENT_HEADER element) { Panels().element_list_query(element); }
void element_list_install(PELEMENT_HEADER element, PVOID resourceFileHandle) {
    Panels().element_list_install(element, resourceFileHandle);
}
void element_list_initialize(PELEMENT_HEADER element) { Panels().element_list_initialize(element); }
void element_list_update(PELEMENT_HEADER element) { Panels().element_list_update(element); }
void element_list_generate(PELEMENT_HEADER element, GENERATE_PHASE phase) {
    Panels().element_list_generate(element, phase);
}
void element_list_plot(PELEMENT_HEADER element) { Panels().element_list_plot(element); }
void element_list_kill(PELEMENT_HEADER element) { Panels().element_list_kill(element); }
void trigger_key_event(UINT32 eventId, UINT32 value) { Panels().trigger_key_event(eventId, value); }
void lookup_var(MODULE_VAR* var) { Panels().lookup_var(var); }
ID check_named_variable(const char* name) { return Panels().check_named_variable(name); }
ID register_named_variable(const char* name) { return Panels().register_named_variable(name); }
FLOAT64 get_named_variable_value(ID id) { return Panels().get_named_variable_value(id); }
void set_named_variable_value(ID id, FLOAT64 value) { Panels().set_named_variable_value(id, value); }
void register_key_event_handler(KEY_EVENT_HANDLER handler, PVOID userData) {
    Panels().register_key_event_handler(handler, userData);
}
void unregister_key_event_handler(KEY_EVENT_HANDLER handler, PVOID userData) {
    Panels().unregister_key_event_handler(handler, userData);
}

} // namespace HostPanel
