-- The base of every schema.

-- One-row table for statements that select values without a table of their own,
-- as "SELECT ... FROM DUAL" did.
CREATE TABLE &schema.DUAL (DUMMY VARCHAR(1) NOT NULL);
INSERT INTO &schema.DUAL (DUMMY) VALUES ('X');

-- Rows of list data sets that the operator marked, kept per service instance
-- (package TEMP_SELECT_PACK).
CREATE TABLE &schema.T_ORDER_LINES_REPORT (
    GUID_SERVICE VARCHAR(64) NOT NULL,
    QUERY_NAME VARCHAR(100) NOT NULL,
    ROWID_QUERY VARCHAR(100) NOT NULL,
    PRIMARY KEY (GUID_SERVICE, QUERY_NAME, ROWID_QUERY)
);
