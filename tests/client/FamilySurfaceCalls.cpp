// Every operation of the family surface table called once for each family
// module and its mutable module: each operation's body is instantiated here
// under a client's strict warnings. Compiled only, never run.
#define CLIENT_CALL_generic(call) (void)call;
#define CLIENT_CALL_own(call) (void)call;
#define CLIENT_CALL_interim(call) (void)call;
#define CLIENT_CALL_pending(call)
#define CLIENT_CALL_none(call)
#define CLIENT_CALL(status, call) CLIENT_CALL_I(status, call)
#define CLIENT_CALL_I(status, call) CLIENT_CALL_##status(call)
#define ROW(kind, name, boxed, primitive, unboxed, storable, call, ...) \
  CLIENT_CALL(SURFACE_COLUMN(boxed, primitive, unboxed, storable), call)

#include "FamilySurfaceChecks.hpp"
