-- Staff, their job titles and the staff side of the logins. Changed only through
-- EMPLOYE_PACK; a login's row in T_SYSUSERS carries the ID of its member of staff.

CREATE TABLE &schema.T_JOBTITLE (
    ID INTEGER NOT NULL PRIMARY KEY,
    NAME VARCHAR(60) NOT NULL
);

CREATE TABLE &schema.T_EMPLOYE (
    ID INTEGER NOT NULL PRIMARY KEY,
    LNAME VARCHAR(40),
    NAME VARCHAR(40),
    SNAME VARCHAR(40),
    IN_WORK INTEGER DEFAULT 1 NOT NULL,
    ID_JOBTITLE INTEGER REFERENCES T_JOBTITLE (ID)
);

CREATE SEQUENCE &schema.S_JOBTITLE START WITH 1000;
CREATE SEQUENCE &schema.S_EMPLOYE START WITH 1000;

-- When the login was given.
ALTER TABLE &schema.T_SYSUSERS ADD DATEIN TIMESTAMP;

CREATE VIEW &schema.V_JOBTITLE AS
    SELECT ID, NAME FROM T_JOBTITLE;

-- FIO: the last name with the initials of the first and the middle name.
CREATE VIEW &schema.V_EMPLOYE AS
    SELECT E.ID,
           TRIM(COALESCE(E.LNAME, '')
                || CASE WHEN COALESCE(E.NAME, '') = '' THEN '' ELSE ' ' || SUBSTR(E.NAME, 1, 1) || '.' END
                || CASE WHEN COALESCE(E.SNAME, '') = '' THEN '' ELSE SUBSTR(E.SNAME, 1, 1) || '.' END) AS FIO,
           E.LNAME, E.NAME, E.SNAME, E.NAME AS ENAME, E.IN_WORK,
           J.NAME AS JOBTITLE, E.ID_JOBTITLE
    FROM T_EMPLOYE E LEFT JOIN T_JOBTITLE J ON J.ID = E.ID_JOBTITLE;

-- The login of a member of staff with its access type. Whether the database account is
-- open is asked of the server's accounts, not stored here.
DROP VIEW &schema.V_SYSUSERS;
CREATE VIEW &schema.V_SYSUSERS AS
    SELECT U.ID, U.LOGIN, U.ACCESSID, U.IS_ADMIN, U.ACCESSID AS ACCESSLIST, A.NAME, U.DATEIN, U.IS_ADMIN AS ADMIN
    FROM T_SYSUSERS U LEFT JOIN T_ACCESS A ON A.ACCESSID = U.ACCESSID;

-- The rights of one menu row: "+" where its access-mode string grants the right.
CREATE VIEW &schema.V_MENU_ITEM_RIGHT AS
    SELECT M.ID_CFG, R.SORT_ORDER, R.NAME,
           CASE WHEN SUBSTR(COALESCE(M.ITEMMODE, ''), R.SORT_ORDER + 1, 1) = '1' THEN '+' ELSE '-' END AS RCHECK
    FROM T_MENUCFG M JOIN T_SRVITEMS_MODE R ON R.ITEMID = M.ITEMID;
