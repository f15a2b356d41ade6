-- Which registered services write which tables. The installer fills it from its own
-- list at every upgrade; on the server engine each access group is given the tables of
-- the services of its menus from it (KIV_APPLY_RIGHTS).
CREATE TABLE KIV_SERVICE_WRITES (
  TABLE_NAME VARCHAR(30) NOT NULL,
  GUID       VARCHAR(50) NOT NULL,
  PRIMARY KEY (TABLE_NAME, GUID)
);

-- A configuration's download tasks go with it by the database's own cascade, so that
-- deleting a configuration needs no right on the tasks, which only the load server
-- writes. The table is made again: the embedded engine cannot change a key in place.
CREATE TABLE KIVTASK_NEW (
  TASKID           INTEGER NOT NULL PRIMARY KEY,
  TASKTYPE         INTEGER NOT NULL,
  TERMINALCONFIGID INTEGER NOT NULL REFERENCES TERMINALCONFIG (TERMINALCONFIGID) ON DELETE CASCADE,
  TERMINALID       INTEGER NOT NULL,
  APPNAME          VARCHAR(100),
  PAIRTASKID       INTEGER DEFAULT -1 NOT NULL,
  TASKSTATE        INTEGER,
  DATECREATE       TIMESTAMP NOT NULL,
  DATESTATE        TIMESTAMP
);
INSERT INTO KIVTASK_NEW (TASKID, TASKTYPE, TERMINALCONFIGID, TERMINALID, APPNAME, PAIRTASKID, TASKSTATE, DATECREATE, DATESTATE)
  SELECT TASKID, TASKTYPE, TERMINALCONFIGID, TERMINALID, APPNAME, PAIRTASKID, TASKSTATE, DATECREATE, DATESTATE FROM KIVTASK;
DROP TABLE KIVTASK;
ALTER TABLE &schema.KIVTASK_NEW RENAME TO KIVTASK;
CREATE INDEX KIVTASK_TERMINAL ON KIVTASK (TERMINALID);
