-- The user-function database "UserFun.mdb": the functions that validation rules may call
-- are kept here by the user; it starts empty.

PRAGMA user_version = 1;
