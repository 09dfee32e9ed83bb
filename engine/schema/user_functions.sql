-- The user-function database "UserFun.mdb": the functions that validation rules with user
-- functions may call are kept here by the user; it starts without functions.
--
-- Each row of UserFunctions is one SQL function, registered under its name for every
-- validation with user functions: a call evaluates Expression, an SQL expression (SQLite's,
-- with the desktop-database functions such as IsNull, Len, Mid, IIf and Nz) in which the
-- parameter names stand for the call's arguments, in the order of Parameters. ResultType
-- says how a rule reads the value: Text (an empty text passes, any other text is the
-- failure message), Boolean (True passes) or Integer (0 passes, any other number is the
-- failure code). The expression only reads: it may read the tables of this database, for
-- example a list of valid codes kept beside the function.

PRAGMA user_version = 2;

CREATE TABLE UserFunctions (
    FunctionName VARCHAR(64) NOT NULL PRIMARY KEY COLLATE NOCASE
                 CHECK (FunctionName GLOB '[A-Za-z_]*' AND FunctionName NOT GLOB '*[^A-Za-z0-9_]*'),
    Parameters   VARCHAR(255) NOT NULL DEFAULT '',
    ResultType   VARCHAR(10) NOT NULL COLLATE NOCASE CHECK (ResultType IN ('Text', 'Boolean', 'Integer')),
    Expression   LONGTEXT NOT NULL,
    Description  LONGTEXT
);
