// HostPanel: the host's panel services as the module uses them. Every host call of the module
// goes through one of these operations, which call the table the host wrote into ImportTable.
#pragma once

#include "host/gauge_abi.h"

extern "C" GAUGESIMPORT ImportTable;

namespace HostPanel {

SINT32 is_panel_window_visible_ident(UINT32 ident);
void element_list_query(PELEMENT_HEADER element);
void element_list_install(PELEMENT_HEADER element, PVOID resourceFileHandle);
void element_list_initialize(PELEMENT_HEADER element);
void element_list_update(PELEMENT_HEADER element);
void element_list_generate(PELEMENT_HEADER element, GENERATE_PHASE phase);
void element_list_plot(PELEMENT_HEADER element);
void element_list_kill(PELEMENT_HEADER element);
void trigger_key_event(UINT32 eventId, UINT32 value);
void lookup_var(MODULE_VAR* var);
ID check_named_variable(const char* name);
ID register_named_variable(const char* name);
FLOAT64 get_named_variable_value(ID id);
void set_named_variable_value(ID id, FLOAT64 value);
void register_key_event_handler(KEY_EVENT_HANDLER handler, PVOID userData);
void unregister_key_event_handler(KEY_EVENT_HANDLER handler, PVOID userData);

} // namespace HostPanel
